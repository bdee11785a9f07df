#pragma once
// A CHD disc image as blocks for the read-ahead machinery: its hunks, decoded through one
// handle per thread, and where the 2048 user bytes of each sector lie in them.
#include "disc/formats/sector_image.h"
#include "disc/read_ahead/block_source.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace vorn {

// The offset of the user data in a CD frame of the track that metadata text describes
// ("TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:..."), as chdman stores each track type.
std::uint32_t cd_user_data_offset(std::string_view track_metadata);

// Null when the image does not open. Its layout comes from its DVD or CD metadata, else from its
// unit size. Each worker's handle opens the file again at its path.
std::unique_ptr<BlockSource> open_chd_blocks(ImageFile file);

}  // namespace vorn
