#pragma once
// Integers stored as bytes in either order: big-endian as CHD and Nero images store them,
// little-endian as ISO 9660, CSO, ZSO and gzip do. Here because the CHD decoder is the lowest
// part that reads them and knows nothing of the launcher; the disc reader above it uses them too.
#include <cstddef>
#include <cstdint>

namespace vorn {

// The bytes of data[0..count) as one big-endian number (count at most 8).
inline std::uint64_t read_big_endian(const std::uint8_t* data, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = (value << 8) | data[i];
    }
    return value;
}
inline std::uint64_t read_big_endian(const std::byte* data, std::size_t count) {
    return read_big_endian(reinterpret_cast<const std::uint8_t*>(data), count);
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

inline std::uint16_t read_le16(const std::uint8_t* data) { return static_cast<std::uint16_t>(data[0] | data[1] << 8); }

inline std::uint32_t read_le32(const std::uint8_t* data) {
    return std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
           std::uint32_t{data[3]} << 24;
}
inline std::uint32_t read_le32(const std::byte* data) { return read_le32(reinterpret_cast<const std::uint8_t*>(data)); }

inline std::uint64_t read_le64(const std::uint8_t* data) {
    return std::uint64_t{read_le32(data)} | std::uint64_t{read_le32(data + 4)} << 32;
}

}  // namespace vorn
