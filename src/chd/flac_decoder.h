#pragma once
// Bare FLAC frames (no stream marker, no metadata) of 16-bit stereo audio, through libFLAC: the flac
// codec and the sector stream of cdfl. libFLAC wants a stream header, so a synthetic one describing
// the frames is served before them.
#include <FLAC/stream_decoder.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn::chd {

class FlacDecoder {
public:
    FlacDecoder();
    ~FlacDecoder();
    FlacDecoder(const FlacDecoder&) = delete;
    FlacDecoder& operator=(const FlacDecoder&) = delete;

    [[nodiscard]] bool ready() const { return decoder_ != nullptr; }

    // Decodes frames of block_size samples per channel from src until sample_frames stereo samples
    // are written at dst (4 bytes each, in big- or little-endian byte order). On success *used holds
    // how many bytes of src the frames took.
    bool decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::uint32_t sample_frames,
                std::uint32_t block_size, bool big_endian, std::size_t* used);

private:
    static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder* decoder, FLAC__byte buffer[],
                                              std::size_t* bytes, void* self);
    static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder* decoder, FLAC__uint64* offset, void* self);
    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder* decoder, const FLAC__Frame* frame,
                                                const FLAC__int32* const channels[], void* self);
    static void error(const FLAC__StreamDecoder* decoder, FLAC__StreamDecoderErrorStatus status, void* self);

    bool start();

    static constexpr std::size_t header_size = 42;

    FLAC__StreamDecoder* decoder_;
    bool initialised_ = false;
    // The stream libFLAC reads: header_ then source_.
    std::array<std::uint8_t, header_size> header_{};
    const std::uint8_t* source_ = nullptr;
    std::size_t source_size_ = 0;
    std::size_t position_ = 0;
    // Where the samples go.
    std::uint8_t* output_ = nullptr;
    std::uint32_t samples_wanted_ = 0;
    std::uint32_t samples_written_ = 0;
    bool big_endian_ = false;
    bool failed_ = false;
};

}  // namespace vorn::chd
