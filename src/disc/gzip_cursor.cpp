#include "disc/gzip_cursor.h"

#include "disc/disc_reader.h"
#include "disc/little_endian.h"

#include <algorithm>
#include <new>

namespace vorn {
namespace {

constexpr unsigned kWindowBytes = 32768;
constexpr int kRawDeflateWindowBits = -15;  // deflate data without a zlib or gzip wrapper
// Decoding ahead to the end of a chunk costs little and means a chunk that ends a member is
// checked against its trailer before any of it is given out: a small image is checked whole.
constexpr std::size_t kChunkBytes = 4u << 20;
constexpr std::size_t kInputBytes = 256u << 10;
// A gzip'd image gives at most kLargestDiscImage bytes: a file whose data claims more is read only
// that far. Restart points every 16 MiB of output then number at most 9e9 / 16 MiB = 537, each a 32 KiB window and a
// few counters: 17.6 MB whatever the file.
constexpr std::uint64_t kRestartSpacing = 16u << 20;

constexpr std::uint8_t kGzipMagic[] = {0x1f, 0x8b};
constexpr std::uint8_t kDeflateMethod = 8;
constexpr std::uint8_t kHeaderCrcFlag = 0x02;
constexpr std::uint8_t kExtraFieldFlag = 0x04;
constexpr std::uint8_t kNameFlag = 0x08;
constexpr std::uint8_t kCommentFlag = 0x10;
constexpr std::uint8_t kReservedFlags = 0xe0;
constexpr std::uint64_t kTimeExtraFlagsAndSystemBytes = 6;

// inflate() returned just after an end-of-block code of a block that is not the last one.
bool at_block_boundary(const z_stream& stream) { return (stream.data_type & 0xc0) == 0x80; }

}  // namespace

bool begins_with_gzip_member(const RandomAccessFile& file) {
    std::uint8_t start[3];
    return file.size() >= sizeof start && file.read_at(0, start, sizeof start) && start[0] == kGzipMagic[0] &&
           start[1] == kGzipMagic[1] && start[2] == kDeflateMethod;
}

GzipCursor::GzipCursor(const RandomAccessFile& file)
    : file_(file),
      input_(std::make_unique_for_overwrite<Bytef[]>(kInputBytes)),
      chunk_(std::make_unique_for_overwrite<std::byte[]>(kChunkBytes)) {
    if (inflateInit2(&stream_, kRawDeflateWindowBits) != Z_OK) {
        throw std::bad_alloc();  // zlib fails here only when it cannot allocate its state
    }
}

GzipCursor::~GzipCursor() { inflateEnd(&stream_); }

void GzipCursor::start(std::uint64_t input, Phase phase) {
    inflateReset(&stream_);
    stream_.next_in = input_.get();
    stream_.avail_in = 0;
    file_offset_ = input;
    phase_ = phase;
    chunk_size_ = 0;
}

void GzipCursor::start_at_beginning() {
    start(0, Phase::member_header);
    output_ = 0;
}

bool GzipCursor::start_at(const GzipRestartPoint& point) {
    start(point.input, Phase::deflate);
    output_ = point.output;
    member_crc_ = point.member_crc;
    member_length_ = point.member_length;
    std::uint8_t byte = 0;
    if (point.bits > 0 && (!file_.read_at(point.input - 1, &byte, 1) ||
                           inflatePrime(&stream_, point.bits, byte >> (8 - point.bits)) != Z_OK)) {
        phase_ = Phase::failed;
        return false;
    }
    if (!point.window.empty() && inflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(point.window.data()),
                                                      static_cast<uInt>(point.window.size())) != Z_OK) {
        phase_ = Phase::failed;
        return false;
    }
    return true;
}

bool GzipCursor::decode_next_chunk(GzipRestartPoints& points) {
    if (failed()) {
        return false;
    }
    chunk_size_ = 0;
    // A trailer right after a full chunk is still read, so that the chunk is checked before use.
    while (phase_ == Phase::member_trailer || (chunk_size_ < kChunkBytes && phase_ != Phase::ended)) {
        if (!step(points)) {
            phase_ = Phase::failed;
            return false;
        }
    }
    return true;
}

bool GzipCursor::step(GzipRestartPoints& points) {
    switch (phase_) {
        case Phase::member_header:
            return read_member_header();
        case Phase::deflate:
            return inflate_some(points);
        case Phase::member_trailer:
            return read_member_trailer();
        case Phase::ended:
        case Phase::failed:
            break;
    }
    return false;
}

bool GzipCursor::inflate_some(GzipRestartPoints& points) {
    if (output_ >= kLargestDiscImage) {
        phase_ = Phase::ended;
        return true;
    }
    if (stream_.avail_in == 0 && !refill()) {
        return false;  // the file ends inside a member
    }
    const auto room =
        static_cast<uInt>(std::min<std::uint64_t>(kChunkBytes - chunk_size_, kLargestDiscImage - output_));
    Bytef* const out = reinterpret_cast<Bytef*>(chunk_.get() + chunk_size_);
    stream_.next_out = out;
    stream_.avail_out = room;
    // Z_BLOCK stops at every block boundary, where a restart point can be left.
    const int result = inflate(&stream_, Z_BLOCK);
    const uInt produced = room - stream_.avail_out;
    member_crc_ = static_cast<std::uint32_t>(crc32(member_crc_, out, produced));
    member_length_ += produced;
    chunk_size_ += produced;
    output_ += produced;
    if (result == Z_STREAM_END) {
        phase_ = Phase::member_trailer;
        return true;
    }
    if (result != Z_OK) {
        return false;  // not deflate data, or damaged
    }
    if (at_block_boundary(stream_) &&
        output_ >= (points.empty() ? kRestartSpacing : points.back().output + kRestartSpacing)) {
        leave_restart_point(points);
    }
    return true;
}

void GzipCursor::leave_restart_point(GzipRestartPoints& points) {
    GzipRestartPoint& point = points.emplace_back();
    point.output = output_;
    point.input = input_position();
    point.bits = stream_.data_type & 7;
    point.member_crc = member_crc_;
    point.member_length = member_length_;
    point.window.resize(kWindowBytes);
    uInt window_size = 0;
    inflateGetDictionary(&stream_, reinterpret_cast<Bytef*>(point.window.data()), &window_size);
    point.window.resize(window_size);
}

// RFC 1952: magic, method, flags, time, extra flags and system, then the optional fields the
// flags announce. None of them matters to the image, so they are passed over.
bool GzipCursor::read_member_header() {
    std::uint8_t fixed[4];
    for (std::uint8_t& byte : fixed) {
        if (!next_byte(byte)) {
            return false;
        }
    }
    const std::uint8_t flags = fixed[3];
    if (fixed[0] != kGzipMagic[0] || fixed[1] != kGzipMagic[1] || fixed[2] != kDeflateMethod ||
        (flags & kReservedFlags) != 0 || !skip_bytes(kTimeExtraFlagsAndSystemBytes)) {
        return false;
    }
    if ((flags & kExtraFieldFlag) != 0) {
        std::uint8_t length[2];
        if (!next_byte(length[0]) || !next_byte(length[1]) || !skip_bytes(length[0] | length[1] << 8)) {
            return false;
        }
    }
    if (((flags & kNameFlag) != 0 && !skip_past_zero_byte()) ||
        ((flags & kCommentFlag) != 0 && !skip_past_zero_byte()) || ((flags & kHeaderCrcFlag) != 0 && !skip_bytes(2))) {
        return false;
    }
    inflateReset(&stream_);
    member_crc_ = 0;
    member_length_ = 0;
    phase_ = Phase::deflate;
    return true;
}

// The trailer's CRC-32 and length (modulo 2^32) of the member's output, both little-endian.
bool GzipCursor::read_member_trailer() {
    std::uint8_t trailer[8];
    for (std::uint8_t& byte : trailer) {
        if (!next_byte(byte)) {
            return false;
        }
    }
    if (read_le32(&trailer[0]) != member_crc_ || read_le32(&trailer[4]) != member_length_) {
        return false;
    }
    // Bytes after a member that do not begin another are ignored, as gzip itself does.
    phase_ = another_member_follows() ? Phase::member_header : Phase::ended;
    return true;
}

bool GzipCursor::another_member_follows() const {
    std::uint8_t magic[2];
    const std::uint64_t at = input_position();
    return file_.size() - at >= sizeof magic && file_.read_at(at, magic, sizeof magic) && magic[0] == kGzipMagic[0] &&
           magic[1] == kGzipMagic[1];
}

bool GzipCursor::refill() {
    if (file_offset_ >= file_.size()) {
        return false;
    }
    const auto bytes = static_cast<uInt>(std::min<std::uint64_t>(kInputBytes, file_.size() - file_offset_));
    if (!file_.read_at(file_offset_, input_.get(), bytes)) {
        return false;
    }
    stream_.next_in = input_.get();
    stream_.avail_in = bytes;
    file_offset_ += bytes;
    return true;
}

bool GzipCursor::next_byte(std::uint8_t& byte) {
    if (stream_.avail_in == 0 && !refill()) {
        return false;
    }
    byte = *stream_.next_in++;
    --stream_.avail_in;
    return true;
}

bool GzipCursor::skip_bytes(std::uint64_t count) {
    while (count > 0) {
        if (stream_.avail_in == 0 && !refill()) {
            return false;
        }
        const auto skipped = static_cast<uInt>(std::min<std::uint64_t>(count, stream_.avail_in));
        stream_.next_in += skipped;
        stream_.avail_in -= skipped;
        count -= skipped;
    }
    return true;
}

bool GzipCursor::skip_past_zero_byte() {
    std::uint8_t byte = 1;
    while (byte != 0) {
        if (!next_byte(byte)) {
            return false;
        }
    }
    return true;
}

}  // namespace vorn
