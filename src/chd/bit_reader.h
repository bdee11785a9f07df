#pragma once
// Reads a CHD bitstream (the compressed map, the huff codec): most significant bit first, a field's
// first bit is its most significant one. Past the end of the data the stream reads as zero bits,
// as the format's own readers do; whether more bits were consumed than exist is asked afterwards.
#include <cstddef>
#include <cstdint>

namespace vorn::chd {

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // The next bits bits (1 to 32) without consuming them.
    std::uint32_t peek(int bits) {
        if (available_ < bits) {
            refill();
        }
        return static_cast<std::uint32_t>(buffer_ >> (64 - bits));
    }

    // Consumes bits bits (at most 32, and only after a peek of at least as many).
    void remove(int bits) {
        buffer_ <<= bits;
        available_ -= bits;
        consumed_ += static_cast<std::uint64_t>(bits);
    }

    // Reads a field of 0 to 32 bits.
    std::uint32_t read(int bits) {
        if (bits == 0) {
            return 0;
        }
        const std::uint32_t value = peek(bits);
        remove(bits);
        return value;
    }

    // True once more bits were consumed than the data holds.
    [[nodiscard]] bool overflowed() const { return consumed_ > static_cast<std::uint64_t>(size_) * 8; }

private:
    void refill() {
        while (available_ <= 56) {
            const std::uint64_t byte = position_ < size_ ? data_[position_] : 0;
            ++position_;
            buffer_ |= byte << (56 - available_);
            available_ += 8;
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    std::uint64_t buffer_ = 0;  // unread bits, left-aligned
    int available_ = 0;         // how many of buffer_'s bits are unread
    std::uint64_t consumed_ = 0;
};

}  // namespace vorn::chd
