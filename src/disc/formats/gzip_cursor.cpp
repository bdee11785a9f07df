#include "disc/formats/gzip_cursor.h"

#include "chd/byte_order.h"
#include "disc/disc_sectors.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

// Decoding ahead to the end of a chunk costs little and means a chunk that ends a member is
// checked against its trailer before any of it is given out: a small image is checked whole.
constexpr std::size_t kChunkBytes = 4u << 20;
// Input loaded in pieces that stay in the processor's cache until the inflater reads them: with
// 256 KiB the copy from the file took three times as long.
constexpr std::size_t kInputBytes = 128u << 10;

// Between two calls the inflater's state holds all that decoding on needs, the last 32 KiB of
// output included (it copies them in at the end of every call, as the caller may reuse its output
// buffer). A restart point keeps the state up to that history, and the history itself, after a
// call that handed all its output over.
constexpr std::size_t kStateBeforeHistory = offsetof(inflate_state, tmp_out_buffer);
// A gzip'd image gives at most kLargestDiscImage bytes: a file whose data claims more is read only
// that far. Restart points every 16 MiB of output then number at most 9e9 / 16 MiB = 537, each
// under 54 KiB (the state's 21.0 KiB before the history, and 32 KiB of history): 29 MB whatever
// the file.
constexpr std::uint64_t kRestartSpacing = 16u << 20;
// A call ends in such a state when it has used up its input before its output room, and a call
// on this much input gives at most 66 KB (deflate data expands at most 1032 times): when a point
// is due, the inflater gets only this much at a time until one is left.
constexpr std::uint32_t kInputBeforePoint = 64;

constexpr std::uint8_t kGzipMagic[] = {0x1f, 0x8b};
constexpr std::uint8_t kDeflateMethod = 8;
constexpr std::uint8_t kHeaderCrcFlag = 0x02;
constexpr std::uint8_t kExtraFieldFlag = 0x04;
constexpr std::uint8_t kNameFlag = 0x08;
constexpr std::uint8_t kCommentFlag = 0x10;
constexpr std::uint8_t kReservedFlags = 0xe0;
constexpr std::uint64_t kTimeExtraFlagsAndSystemBytes = 6;

// The inflater handed all its output over: what it holds is its history alone.
bool holds_no_output(const inflate_state& state) { return state.tmp_out_processed == state.tmp_out_valid; }

}  // namespace

bool begins_with_gzip_member(const RandomAccessFile& file) {
    std::uint8_t start[3];
    return file.size() >= sizeof start && file.read_at(0, start, sizeof start) && start[0] == kGzipMagic[0] &&
           start[1] == kGzipMagic[1] && start[2] == kDeflateMethod;
}

GzipCursor::GzipCursor(const RandomAccessFile& file)
    : file_(file),
      state_(std::make_unique<inflate_state>()),
      input_(std::make_unique_for_overwrite<std::uint8_t[]>(kInputBytes)),
      chunk_(std::make_unique_for_overwrite<std::byte[]>(kChunkBytes)) {
    isal_inflate_init(state_.get());
    // Deflate data after a header the cursor has read; the inflater keeps the CRC-32 of its output
    // and checks it and the length against the trailer.
    state_->crc_flag = ISAL_GZIP_NO_HDR_VER;
}

GzipCursor::~GzipCursor() = default;

std::uint64_t GzipCursor::input_position() const { return file_offset_ - state_->avail_in; }

void GzipCursor::start(std::uint64_t input, Phase phase) {
    isal_inflate_reset(state_.get());
    state_->next_in = input_.get();
    state_->avail_in = 0;
    file_offset_ = input;
    phase_ = phase;
    chunk_size_ = 0;
}

void GzipCursor::start_at_beginning() {
    start(0, Phase::member_header);
    output_ = 0;
}

void GzipCursor::start_at(const GzipRestartPoint& point) {
    start(point.input, Phase::deflate);
    output_ = point.output;
    std::memcpy(static_cast<void*>(state_.get()), point.inflater.data(), kStateBeforeHistory);
    std::memcpy(state_->tmp_out_buffer, point.inflater.data() + kStateBeforeHistory,
                point.inflater.size() - kStateBeforeHistory);
    state_->next_in = input_.get();
    state_->avail_in = 0;
}

bool GzipCursor::decode_next_chunk(GzipRestartPoints& points) {
    if (failed()) {
        return false;
    }
    chunk_size_ = 0;
    // A trailer right after a full chunk is still read, so that the chunk is checked before use.
    while (trailer_unread() || (chunk_size_ < kChunkBytes && phase_ != Phase::ended)) {
        if (!step(points)) {
            phase_ = Phase::failed;
            return false;
        }
    }
    return true;
}

// The inflater gave the member's last output and waits for its trailer's bytes.
bool GzipCursor::trailer_unread() const {
    return phase_ == Phase::deflate && state_->block_state == ISAL_CHECKSUM_CHECK;
}

bool GzipCursor::step(GzipRestartPoints& points) {
    switch (phase_) {
        case Phase::member_header:
            return read_member_header();
        case Phase::deflate:
            return inflate_some(points);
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
    inflate_state& state = *state_;
    if (state.avail_in == 0 && file_offset_ < file_.size() && !refill()) {
        return false;  // the file cannot be read
    }
    const auto room =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunkBytes - chunk_size_, kLargestDiscImage - output_));
    state.next_out = reinterpret_cast<std::uint8_t*>(chunk_.get() + chunk_size_);
    state.avail_out = room;
    const bool point_due = output_ >= (points.empty() ? kRestartSpacing : points.back().output + kRestartSpacing);
    const std::uint32_t held_back = point_due ? state.avail_in - std::min(state.avail_in, kInputBeforePoint) : 0;
    state.avail_in -= held_back;
    const int result = isal_inflate(&state);
    state.avail_in += held_back;
    const std::uint32_t produced = room - state.avail_out;
    chunk_size_ += produced;
    output_ += produced;
    if (result != ISAL_DECOMP_OK) {
        return false;  // not deflate data, damaged, or its trailer does not match
    }
    if (state.block_state == ISAL_BLOCK_FINISH) {
        // Bytes after a member that do not begin another are ignored, as gzip itself does.
        phase_ = another_member_follows() ? Phase::member_header : Phase::ended;
        return true;
    }
    if (produced == 0 && state.avail_in == 0 && file_offset_ >= file_.size()) {
        return false;  // the file ends inside a member
    }
    if (point_due && holds_no_output(state)) {
        leave_restart_point(points);
    }
    return true;
}

void GzipCursor::leave_restart_point(GzipRestartPoints& points) {
    const inflate_state& state = *state_;
    GzipRestartPoint& point = points.emplace_back();
    point.output = output_;
    point.input = input_position();
    const auto history = static_cast<std::size_t>(state.tmp_out_valid);
    point.inflater.resize(kStateBeforeHistory + history);
    std::memcpy(point.inflater.data(), static_cast<const void*>(&state), kStateBeforeHistory);
    std::memcpy(point.inflater.data() + kStateBeforeHistory, state.tmp_out_buffer, history);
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
        if (!next_byte(length[0]) || !next_byte(length[1]) || !skip_bytes(read_le16(length))) {
            return false;
        }
    }
    if (((flags & kNameFlag) != 0 && !skip_past_zero_byte()) ||
        ((flags & kCommentFlag) != 0 && !skip_past_zero_byte()) || ((flags & kHeaderCrcFlag) != 0 && !skip_bytes(2))) {
        return false;
    }
    isal_inflate_reset(state_.get());
    phase_ = Phase::deflate;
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
    const auto bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(kInputBytes, file_.size() - file_offset_));
    if (!file_.read_at(file_offset_, input_.get(), bytes)) {
        return false;
    }
    state_->next_in = input_.get();
    state_->avail_in = bytes;
    file_offset_ += bytes;
    return true;
}

bool GzipCursor::next_byte(std::uint8_t& byte) {
    if (state_->avail_in == 0 && !refill()) {
        return false;
    }
    byte = *state_->next_in++;
    --state_->avail_in;
    return true;
}

bool GzipCursor::skip_bytes(std::uint64_t count) {
    while (count > 0) {
        if (state_->avail_in == 0 && !refill()) {
            return false;
        }
        const auto skipped = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, state_->avail_in));
        state_->next_in += skipped;
        state_->avail_in -= skipped;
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
