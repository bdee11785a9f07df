#pragma once
// Where the 2048 user bytes of each sector lie in a CHD image's decoded hunks.
#include "chd/chd.h"

#include <cstdint>
#include <string_view>

namespace vorn {

struct FrameLayout {
    std::uint32_t frame_size = 0;        // bytes of one stored sector frame
    std::uint32_t user_data_offset = 0;  // where the user data starts inside a frame
};

// The offset of the user data in a CD frame of the track that metadata text describes
// ("TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:..."), as chdman stores each track type.
std::uint32_t cd_user_data_offset(std::string_view track_metadata);

// The layout of an open image: DVD frames, CD frames of the first track's type, or the
// header's unit size for an image without disc metadata.
FrameLayout chd_frame_layout(chd_file* chd);

}  // namespace vorn
