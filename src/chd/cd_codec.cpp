#include "chd/cd_codec.h"

#include "chd/big_endian.h"
#include "chd/cd_ecc.h"
#include "chd/flac_codec.h"

#include <cstring>

namespace vorn::chd {
namespace {

// Builds the hunk's frames from the decoded streams: sector areas first, then subcode areas.
void interleave_frames(const std::uint8_t* streams, std::size_t frames, std::uint8_t* dst) {
    const std::uint8_t* subcode = streams + frames * cd_sector_bytes;
    for (std::size_t i = 0; i < frames; ++i) {
        std::memcpy(dst + i * cd_frame_bytes, streams + i * cd_sector_bytes, cd_sector_bytes);
        std::memcpy(dst + i * cd_frame_bytes + cd_sector_bytes, subcode + i * cd_subcode_bytes, cd_subcode_bytes);
    }
}

}  // namespace

CdCodec::CdCodec(std::unique_ptr<HunkCodec> sectors, std::unique_ptr<HunkCodec> subcode, std::uint32_t hunk_bytes)
    : sectors_(std::move(sectors)), subcode_(std::move(subcode)), scratch_(hunk_bytes) {}

bool CdCodec::decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) {
    if (dst_size != scratch_.size()) {
        return false;
    }
    const std::size_t frames = dst_size / cd_frame_bytes;
    const std::size_t bitmap_bytes = (frames + 7) / 8;
    const std::size_t length_bytes = dst_size < 65536 ? 2 : 3;
    const std::size_t header_bytes = bitmap_bytes + length_bytes;
    if (src_size < header_bytes) {
        return false;
    }
    const std::uint64_t sector_stream_bytes = read_big_endian(src + bitmap_bytes, length_bytes);
    if (sector_stream_bytes > src_size - header_bytes) {
        return false;
    }
    const std::uint8_t* sector_stream = src + header_bytes;
    const std::uint8_t* subcode_stream = sector_stream + sector_stream_bytes;
    const std::size_t subcode_stream_bytes = src_size - header_bytes - static_cast<std::size_t>(sector_stream_bytes);
    std::uint8_t* sectors = scratch_.data();
    if (!sectors_->decode(sector_stream, static_cast<std::size_t>(sector_stream_bytes), sectors,
                          frames * cd_sector_bytes) ||
        !subcode_->decode(subcode_stream, subcode_stream_bytes, sectors + frames * cd_sector_bytes,
                          frames * cd_subcode_bytes)) {
        return false;
    }
    interleave_frames(sectors, frames, dst);
    for (std::size_t i = 0; i < frames; ++i) {
        if ((src[i / 8] & (1u << (i % 8))) != 0) {
            cd_regenerate_sync_and_ecc(dst + i * cd_frame_bytes);
        }
    }
    return true;
}

CdFlacCodec::CdFlacCodec(std::uint32_t hunk_bytes) : scratch_(hunk_bytes) {}

bool CdFlacCodec::decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) {
    if (dst_size != scratch_.size()) {
        return false;
    }
    const std::size_t frames = dst_size / cd_frame_bytes;
    const auto samples = static_cast<std::uint32_t>(frames * cd_sector_bytes / 4);
    std::uint8_t* sectors = scratch_.data();
    std::size_t used = 0;
    if (!flac_.decode(src, src_size, sectors, samples, FlacCodec::block_size_for(samples, cd_sector_bytes), true,
                      &used) ||
        !subcode_.decode(src + used, src_size - used, sectors + frames * cd_sector_bytes, frames * cd_subcode_bytes)) {
        return false;
    }
    interleave_frames(sectors, frames, dst);
    return true;
}

}  // namespace vorn::chd
