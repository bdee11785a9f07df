#pragma once
// The decompressors of CHD's codec slots. Each object keeps the library state it reuses from hunk
// to hunk, so it belongs to one open image and is used by one thread at a time.
#include "chd/chd.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorn::chd {

class HunkCodec {
public:
    virtual ~HunkCodec() = default;
    HunkCodec() = default;
    HunkCodec(const HunkCodec&) = delete;
    HunkCodec& operator=(const HunkCodec&) = delete;

    // Decodes the compressed block src[0..src_size) into exactly dst_size bytes at dst. False
    // when the block is damaged or does not decode to exactly that many bytes.
    virtual bool decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) = 0;

    // False when the codec's library could not set itself up (out of memory).
    [[nodiscard]] virtual bool ready() const { return true; }
};

// Whether codec (a CHD_CODEC_* value) is one this decoder knows.
bool is_known_codec(std::uint32_t codec);

// Makes the decompressor of a known codec for hunks of hunk_bytes bytes. CHDERR_INVALID_DATA when
// the codec cannot code hunks of that size (the CD codecs need whole 2448-byte frames, FLAC whole
// stereo samples), CHDERR_OUT_OF_MEMORY when its library cannot set up.
chd_error make_hunk_codec(std::uint32_t codec, std::uint32_t hunk_bytes, std::unique_ptr<HunkCodec>& out);

}  // namespace vorn::chd
