#pragma once
// The huff codec: a Huffman code of the hunk's bytes, its code lengths sent first.
#include "chd/huffman_decoder.h"
#include "chd/hunk_codec.h"

namespace vorn::chd {

class HuffmanCodec final : public HunkCodec {
public:
    bool decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) override;

private:
    HuffmanDecoder code_{256, 16};  // kept so that its tables are allocated once
};

}  // namespace vorn::chd
