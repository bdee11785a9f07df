#include "chd/flac_codec.h"

namespace vorn::chd {

std::uint32_t FlacCodec::block_size_for(std::uint32_t sample_frames, std::uint32_t largest) {
    std::uint32_t block = sample_frames;
    while (block > largest) {
        block /= 2;
    }
    return block;
}

bool FlacCodec::decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) {
    if (src_size < 1 || (src[0] != 'L' && src[0] != 'B') || dst_size % 4 != 0) {
        return false;
    }
    const auto samples = static_cast<std::uint32_t>(dst_size / 4);
    std::size_t used = 0;
    return flac_.decode(src + 1, src_size - 1, dst, samples, block_size_for(samples, 2048), src[0] == 'B', &used);
}

}  // namespace vorn::chd
