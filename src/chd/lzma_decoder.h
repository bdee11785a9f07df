#pragma once
// Raw LZMA1 without header, sizes or end marker (lc 3, lp 0, pb 2), through liblzma: the lzma
// codec and the sector stream of cdlz.
#include "chd/hunk_codec.h"

#include <lzma.h>

namespace vorn::chd {

class LzmaDecoder final : public HunkCodec {
public:
    LzmaDecoder() = default;
    ~LzmaDecoder() override;

    bool decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) override;

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace vorn::chd
