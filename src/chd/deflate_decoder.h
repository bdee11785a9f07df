#pragma once
// Raw DEFLATE (no zlib header or checksum): the zlib codec, and the sector or subcode stream of
// the cdzl, cdlz and cdfl codecs.
#include "chd/hunk_codec.h"
#include "chd/raw_inflate.h"

namespace vorn::chd {

class DeflateDecoder final : public HunkCodec {
public:
    [[nodiscard]] bool ready() const override { return inflater_.ready(); }
    bool decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) override;

private:
    RawInflater inflater_;
};

}  // namespace vorn::chd
