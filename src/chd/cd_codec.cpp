#include "chd/cd_codec.h"

#include "chd/byte_order.h"
#include "chd/cd_ecc.h"
#include "chd/flac_codec.h"

#include <cstring>

namespace vorn::chd {
namespace {

// Builds the hunk's frames in place, from its sector areas decoded one after the other at its start
// and the subcode areas beside it: from the last frame back, each sector area moves up to its
// frame, never onto an area still to move, and its subcode follows it. So only the subcodes, a
// twenty-fifth of a hunk, need room of their own.
void interleave_frames(std::uint8_t* dst, const std::uint8_t* subcodes, std::size_t frames) {
    for (std::size_t i = frames; i-- > 0;) {
        std::memmove(dst + i * cd_frame_bytes, dst + i * cd_sector_bytes, cd_sector_bytes);
        std::memcpy(dst + i * cd_frame_bytes + cd_sector_bytes, subcodes + i * cd_subcode_bytes, cd_subcode_bytes);
    }
}

}  // namespace

CdCodec::CdCodec(std::unique_ptr<HunkCodec> sectors, std::unique_ptr<HunkCodec> subcode, std::uint32_t hunk_bytes)
    : sectors_(std::move(sectors)),
      subcode_(std::move(subcode)),
      frames_(hunk_bytes / cd_frame_bytes),
      subcodes_(frames_ * cd_subcode_bytes) {}

bool CdCodec::decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) {
    if (dst_size != frames_ * cd_frame_bytes) {
        return false;
    }
    const std::size_t frames = frames_;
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
    if (!sectors_->decode(sector_stream, static_cast<std::size_t>(sector_stream_bytes), dst,
                          frames * cd_sector_bytes) ||
        !subcode_->decode(subcode_stream, subcode_stream_bytes, subcodes_.data(), subcodes_.size())) {
        return false;
    }
    interleave_frames(dst, subcodes_.data(), frames);
    for (std::size_t i = 0; i < frames; ++i) {
        if ((src[i / 8] & (1u << (i % 8))) != 0) {
            cd_regenerate_sync_and_ecc(dst + i * cd_frame_bytes);
        }
    }
    return true;
}

CdFlacCodec::CdFlacCodec(std::uint32_t hunk_bytes)
    : frames_(hunk_bytes / cd_frame_bytes), subcodes_(frames_ * cd_subcode_bytes) {}

bool CdFlacCodec::decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) {
    if (dst_size != frames_ * cd_frame_bytes) {
        return false;
    }
    const std::size_t frames = frames_;
    const auto samples = static_cast<std::uint32_t>(frames * cd_sector_bytes / 4);
    std::size_t used = 0;
    if (!flac_.decode(src, src_size, dst, samples, FlacCodec::block_size_for(samples, cd_sector_bytes), true, &used) ||
        !subcode_.decode(src + used, src_size - used, subcodes_.data(), subcodes_.size())) {
        return false;
    }
    interleave_frames(dst, subcodes_.data(), frames);
    return true;
}

}  // namespace vorn::chd
