#pragma once
// Little-endian integers, as ISO 9660, CSO, ZSO and gzip store them.
#include <cstddef>
#include <cstdint>

namespace vorn {

inline std::uint32_t read_le32(const std::uint8_t* data) {
    return std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
           std::uint32_t{data[3]} << 24;
}

inline std::uint32_t read_le32(const std::byte* data) { return read_le32(reinterpret_cast<const std::uint8_t*>(data)); }

}  // namespace vorn
