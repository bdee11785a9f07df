#include "chd/huffman_codec.h"

namespace vorn::chd {

bool HuffmanCodec::decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) {
    BitReader bits(src, src_size);
    if (!code_.import_tree_huffman(bits)) {
        return false;
    }
    for (std::size_t i = 0; i < dst_size; ++i) {
        const std::uint32_t symbol = code_.decode_one(bits);
        if (symbol == HuffmanDecoder::invalid_symbol) {
            return false;
        }
        dst[i] = static_cast<std::uint8_t>(symbol);
    }
    return !bits.overflowed();
}

}  // namespace vorn::chd
