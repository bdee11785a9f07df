#pragma once
// Zstandard frames, through libzstd: the zstd codec and both streams of cdzs.
#include "chd/hunk_codec.h"

#include <zstd.h>

namespace vorn::chd {

class ZstdDecoder final : public HunkCodec {
public:
    ZstdDecoder() : context_(ZSTD_createDCtx()) {}
    ~ZstdDecoder() override { ZSTD_freeDCtx(context_); }

    [[nodiscard]] bool ready() const override { return context_ != nullptr; }
    bool decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) override {
        const std::size_t written = ZSTD_decompressDCtx(context_, dst, dst_size, src, src_size);
        return ZSTD_isError(written) == 0 && written == dst_size;
    }

private:
    ZSTD_DCtx* context_;
};

}  // namespace vorn::chd
