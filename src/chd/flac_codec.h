#pragma once
// The flac codec: the hunk read as 16-bit stereo samples. Its first byte says in which byte order
// ('L' little, 'B' big) the samples were taken; FLAC frames follow.
#include "chd/flac_decoder.h"
#include "chd/hunk_codec.h"

namespace vorn::chd {

class FlacCodec final : public HunkCodec {
public:
    [[nodiscard]] bool ready() const override { return flac_.ready(); }
    bool decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) override;

    // The FLAC block size the encoder uses for a hunk of sample_frames samples per channel.
    static std::uint32_t block_size_for(std::uint32_t sample_frames, std::uint32_t largest);

private:
    FlacDecoder flac_;
};

}  // namespace vorn::chd
