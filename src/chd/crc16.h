#pragma once
// The CRC-16 that CHD keeps for its map and for every stored hunk: polynomial 0x1021, initial
// value 0xFFFF, no reflection, no final XOR (CRC-16/CCITT-FALSE).
#include <cstddef>
#include <cstdint>

namespace vorn::chd {

constexpr std::uint16_t crc16_initial = 0xFFFF;

// The CRC of size bytes at data, continuing from crc (crc16_initial for a fresh CRC).
std::uint16_t crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc = crc16_initial);

}  // namespace vorn::chd
