#pragma once
// A CD dump described by a cue sheet: the first data track, read from the track file the sheet
// names in its own folder.
#include "disc/formats/sector_image.h"

#include <memory>
#include <string>

namespace vorn {

struct CueImageOpening {
    std::unique_ptr<SectorImage> image;  // null when the image cannot be opened
    // When the sheet is sound but its data track's file is missing or ends before the track's
    // volume does: the file's name as the sheet writes it. Empty otherwise.
    std::string unreadable_track_file;
};

CueImageOpening open_cue_image(ImageFile sheet);

}  // namespace vorn
