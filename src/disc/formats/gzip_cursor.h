#pragma once
// A position in the decompressed data of a gzip file, moved forward one chunk at a time: member
// headers and trailers read and checked, deflate data inflated with ISA-L's igzip, and restart
// points left at a fixed spacing where a cursor can later start again. Used by gzip_image.cpp.
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct inflate_state;  // ISA-L's inflater

namespace vorn {

// Whether the file begins as a gzip member of deflate data does (the rest is found out on reading).
bool begins_with_gzip_member(const RandomAccessFile& file);

// Where decompression can start again: a place between two calls of the inflater, with its state
// there.
struct GzipRestartPoint {
    std::uint64_t output = 0;  // image bytes before the point
    std::uint64_t input = 0;   // the file's next byte for the inflater
    // The inflater's state: the bits it took from the bytes before input and has not used yet, the
    // codes of the block it is in, the CRC-32 and length of the member's output so far, and the
    // last 32 KiB of that output, to which the data after the point may refer back.
    std::vector<std::byte> inflater;
};

// In increasing output order; a cursor adds one only beyond the last.
using GzipRestartPoints = std::vector<GzipRestartPoint>;

class GzipCursor {
public:
    explicit GzipCursor(const RandomAccessFile& file);
    ~GzipCursor();
    GzipCursor(const GzipCursor&) = delete;
    GzipCursor& operator=(const GzipCursor&) = delete;

    // Places the cursor at the file's start, or at a restart point, with an empty chunk.
    void start_at_beginning();
    void start_at(const GzipRestartPoint& point);

    // Replaces the chunk with as much of the following output as it holds; a chunk that ends a
    // member is given only after the member's trailer matched. An empty chunk is the image's end.
    // False, and the cursor failed until it is started again, when the data does not decompress,
    // a trailer does not match, the file ends inside a member or cannot be read.
    bool decode_next_chunk(GzipRestartPoints& points);

    [[nodiscard]] bool failed() const { return phase_ == Phase::failed; }
    // The output offset just after the chunk, where the next chunk begins.
    [[nodiscard]] std::uint64_t position() const { return output_; }
    [[nodiscard]] std::uint64_t chunk_start() const { return output_ - chunk_size_; }
    [[nodiscard]] bool chunk_holds(std::uint64_t offset) const {
        return !failed() && offset >= chunk_start() && offset < output_;
    }
    // The chunk's bytes from offset (which it holds) to its end.
    [[nodiscard]] std::span<const std::byte> chunk_from(std::uint64_t offset) const {
        return {chunk_.get() + (offset - chunk_start()), static_cast<std::size_t>(output_ - offset)};
    }

private:
    // The deflate phase ends with the member's trailer, which the inflater reads and checks.
    enum class Phase { member_header, deflate, ended, failed };

    void start(std::uint64_t input, Phase phase);
    bool step(GzipRestartPoints& points);
    [[nodiscard]] bool trailer_unread() const;
    bool inflate_some(GzipRestartPoints& points);
    bool read_member_header();
    bool another_member_follows() const;
    void leave_restart_point(GzipRestartPoints& points);

    bool refill();
    bool next_byte(std::uint8_t& byte);
    bool skip_bytes(std::uint64_t count);
    bool skip_past_zero_byte();
    [[nodiscard]] std::uint64_t input_position() const;

    const RandomAccessFile& file_;
    std::unique_ptr<inflate_state> state_;  // its next_in and avail_in are the unread part of input_
    std::unique_ptr<std::uint8_t[]> input_;
    std::uint64_t file_offset_ = 0;  // the file's next byte to load into input_
    Phase phase_ = Phase::member_header;
    std::uint64_t output_ = 0;
    std::unique_ptr<std::byte[]> chunk_;
    std::size_t chunk_size_ = 0;
};

}  // namespace vorn
