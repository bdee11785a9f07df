#pragma once
// A CHD disc image as blocks for the read-ahead machinery: its hunks, decoded through one
// handle per thread.
#include "disc/formats/sector_image.h"
#include "disc/read_ahead/block_source.h"

#include <memory>

namespace vorn {

// Null when the image does not open. Its layout comes from its DVD or CD metadata, else from its
// unit size. Each worker's handle opens the file again at its path.
std::unique_ptr<BlockSource> open_chd_blocks(ImageFile file);

}  // namespace vorn
