#include "chd/flac_decoder.h"

#include "chd/byte_order.h"

#include <algorithm>
#include <cstring>

namespace vorn::chd {

FlacDecoder::FlacDecoder() : decoder_(FLAC__stream_decoder_new()) {
    // "fLaC", then one STREAMINFO block (marked last, 34 bytes): block sizes at 8..11, unknown frame
    // sizes, 44100 Hz, 2 channels, 16 bits, unknown length, no MD5.
    static constexpr std::array<std::uint8_t, header_size> fixed = {
        0x66, 0x4C, 0x61, 0x43, 0x80, 0x00, 0x00, 0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A, 0xC4, 0x42, 0xF0};
    header_ = fixed;
}

FlacDecoder::~FlacDecoder() {
    if (decoder_ != nullptr) {
        FLAC__stream_decoder_delete(decoder_);  // finishes the decoder first
    }
}

bool FlacDecoder::start() {
    // After the first stream a reset rewinds to "expect a stream header" and keeps libFLAC's buffers.
    if (initialised_ && FLAC__stream_decoder_reset(decoder_)) {
        return true;
    }
    if (initialised_) {
        FLAC__stream_decoder_finish(decoder_);
        initialised_ = false;
    }
    initialised_ = FLAC__stream_decoder_init_stream(decoder_, &FlacDecoder::read, nullptr, &FlacDecoder::tell, nullptr,
                                                    nullptr, &FlacDecoder::write, nullptr, &FlacDecoder::error,
                                                    this) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    return initialised_;
}

bool FlacDecoder::decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::uint32_t sample_frames,
                         std::uint32_t block_size, bool big_endian, std::size_t* used) {
    if (decoder_ == nullptr || block_size == 0 || block_size > 0xFFFF) {
        return false;
    }
    // The block size must be the real one: a larger value makes libFLAC mis-decode streams of
    // several frames.
    write_big_endian(&header_[8], 2, block_size);
    write_big_endian(&header_[10], 2, block_size);
    source_ = src;
    source_size_ = src_size;
    position_ = 0;
    output_ = dst;
    samples_wanted_ = sample_frames;
    samples_written_ = 0;
    big_endian_ = big_endian;
    failed_ = false;
    if (!start() || !FLAC__stream_decoder_process_until_end_of_metadata(decoder_)) {
        return false;
    }
    while (samples_written_ < samples_wanted_) {
        const std::uint32_t before = samples_written_;
        if (!FLAC__stream_decoder_process_single(decoder_) || failed_ || samples_written_ == before) {
            return false;
        }
    }
    FLAC__uint64 position = 0;
    if (failed_ || !FLAC__stream_decoder_get_decode_position(decoder_, &position) || position < header_size ||
        position - header_size > src_size) {
        return false;
    }
    *used = static_cast<std::size_t>(position - header_size);
    return true;
}

FLAC__StreamDecoderReadStatus FlacDecoder::read(const FLAC__StreamDecoder*, FLAC__byte buffer[], std::size_t* bytes,
                                                void* self) {
    auto& me = *static_cast<FlacDecoder*>(self);
    std::size_t given = 0;
    while (given < *bytes && me.position_ < header_size + me.source_size_) {
        if (me.position_ < header_size) {
            const std::size_t count = std::min(*bytes - given, header_size - me.position_);
            std::memcpy(buffer + given, me.header_.data() + me.position_, count);
            given += count;
            me.position_ += count;
        } else {
            const std::size_t offset = me.position_ - header_size;
            const std::size_t count = std::min(*bytes - given, me.source_size_ - offset);
            std::memcpy(buffer + given, me.source_ + offset, count);
            given += count;
            me.position_ += count;
        }
    }
    *bytes = given;
    return given == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderTellStatus FlacDecoder::tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self) {
    *offset = static_cast<const FlacDecoder*>(self)->position_;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderWriteStatus FlacDecoder::write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                  const FLAC__int32* const channels[], void* self) {
    auto& me = *static_cast<FlacDecoder*>(self);
    const std::uint32_t count = frame->header.blocksize;
    if (frame->header.channels != 2 || frame->header.bits_per_sample != 16 ||
        count > me.samples_wanted_ - me.samples_written_) {
        me.failed_ = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    std::uint8_t* out = me.output_ + static_cast<std::size_t>(me.samples_written_) * 4;
    const FLAC__int32* left = channels[0];
    const FLAC__int32* right = channels[1];
    const int high = me.big_endian_ ? 0 : 1;  // index of each sample's high byte
    for (std::uint32_t i = 0; i < count; ++i, out += 4) {
        const auto l = static_cast<std::uint16_t>(left[i]);
        const auto r = static_cast<std::uint16_t>(right[i]);
        out[high] = static_cast<std::uint8_t>(l >> 8);
        out[1 - high] = static_cast<std::uint8_t>(l);
        out[2 + high] = static_cast<std::uint8_t>(r >> 8);
        out[3 - high] = static_cast<std::uint8_t>(r);
    }
    me.samples_written_ += count;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacDecoder::error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self) {
    static_cast<FlacDecoder*>(self)->failed_ = true;
}

}  // namespace vorn::chd
