#pragma once
// A Nero image: track data first, then a chain of chunks that describe the tracks, found
// through a footer in the file's last 8 (version 1, "NERO") or 12 bytes (version 2, "NER5").
#include "disc/formats/sector_image.h"

#include <memory>

namespace vorn {

// The first track of the image's track table that holds an ISO 9660 volume. Null when the file
// has no footer or sound chunk chain, or no track holds a volume.
std::unique_ptr<SectorImage> open_nrg_image(std::unique_ptr<RandomAccessFile> file);

}  // namespace vorn
