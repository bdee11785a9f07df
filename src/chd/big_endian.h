#pragma once
// Big-endian integers as CHD stores them.
#include <cstddef>
#include <cstdint>

namespace vorn::chd {

// The bytes of data[0..count) as one big-endian number (count at most 8).
inline std::uint64_t read_big_endian(const std::uint8_t* data, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = (value << 8) | data[i];
    }
    return value;
}

inline std::uint32_t read_be32(const std::uint8_t* data) {
    return static_cast<std::uint32_t>(read_big_endian(data, 4));
}
inline std::uint64_t read_be64(const std::uint8_t* data) { return read_big_endian(data, 8); }

// Stores the low count bytes of value big-endian at data.
inline void write_big_endian(std::uint8_t* data, std::size_t count, std::uint64_t value) {
    for (std::size_t i = count; i-- > 0;) {
        data[i] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

}  // namespace vorn::chd
