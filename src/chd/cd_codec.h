#pragma once
// The CD codecs. A CD hunk holds whole 2448-byte frames: a 2352-byte sector area and 96 bytes of
// subcode. The codecs compress all sector areas of the hunk as one stream and all subcode areas
// as another.
//   cdzl, cdlz, cdzs: an ECC bitmap (frames whose sync and parity were stripped), the length of the
//                     sector stream (2 bytes, 3 for hunks of 64 KiB or more), the sector stream
//                     (DEFLATE, LZMA or Zstandard), the subcode stream (DEFLATE, DEFLATE, Zstandard).
//   cdfl:             the sector areas as big-endian 16-bit stereo FLAC frames, then the subcode
//                     as DEFLATE, starting where the FLAC frames end.
#include "chd/deflate_decoder.h"
#include "chd/flac_decoder.h"
#include "chd/hunk_codec.h"

#include <memory>
#include <vector>

namespace vorn::chd {

constexpr std::size_t cd_frame_bytes = 2448;
constexpr std::size_t cd_subcode_bytes = 96;

class CdCodec final : public HunkCodec {
public:
    CdCodec(std::unique_ptr<HunkCodec> sectors, std::unique_ptr<HunkCodec> subcode, std::uint32_t hunk_bytes);
    [[nodiscard]] bool ready() const override { return sectors_->ready() && subcode_->ready(); }
    bool decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) override;

private:
    std::unique_ptr<HunkCodec> sectors_;
    std::unique_ptr<HunkCodec> subcode_;
    std::size_t frames_;
    std::vector<std::uint8_t> subcodes_;  // the decoded subcode stream; the sector stream decodes into the hunk
};

class CdFlacCodec final : public HunkCodec {
public:
    explicit CdFlacCodec(std::uint32_t hunk_bytes);
    [[nodiscard]] bool ready() const override { return flac_.ready() && subcode_.ready(); }
    bool decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) override;

private:
    FlacDecoder flac_;
    DeflateDecoder subcode_;
    std::size_t frames_;
    std::vector<std::uint8_t> subcodes_;
};

}  // namespace vorn::chd
