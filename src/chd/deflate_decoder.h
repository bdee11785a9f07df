#pragma once
// Raw DEFLATE (no zlib header or checksum), through zlib: the zlib codec, and the sector or
// subcode stream of the cdzl, cdlz and cdfl codecs.
#include "chd/hunk_codec.h"

#include <zlib.h>

namespace vorn::chd {

class DeflateDecoder final : public HunkCodec {
public:
    DeflateDecoder();
    ~DeflateDecoder() override;

    [[nodiscard]] bool ready() const override { return ready_; }
    bool decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) override;

private:
    z_stream stream_{};
    bool ready_ = false;
};

}  // namespace vorn::chd
