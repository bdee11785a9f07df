#include "chd/deflate_decoder.h"

namespace vorn::chd {

bool DeflateDecoder::decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) {
    return inflater_.inflate(src, src_size, dst, dst_size) == dst_size;
}

}  // namespace vorn::chd
