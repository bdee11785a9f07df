#include "chd/crc16.h"

#include <array>

namespace vorn::chd {
namespace {

// tables[k][x]: the CRC register contribution of byte x followed by k zero bytes. With them eight
// bytes are folded in per step instead of one (every hunk is checked, so this is on the hot path).
using CrcTables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr CrcTables make_tables() {
    CrcTables tables{};
    for (unsigned x = 0; x < 256; ++x) {
        unsigned crc = x << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000u) != 0 ? (crc << 1) ^ 0x1021u : crc << 1;
        }
        tables[0][x] = static_cast<std::uint16_t>(crc);
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (unsigned x = 0; x < 256; ++x) {
            const unsigned previous = tables[k - 1][x];
            tables[k][x] = static_cast<std::uint16_t>((previous << 8) ^ tables[0][previous >> 8]);
        }
    }
    return tables;
}

constexpr CrcTables tables = make_tables();

}  // namespace

std::uint16_t crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
    unsigned value = crc;
    for (; size >= 8; size -= 8, data += 8) {
        value = tables[7][data[0] ^ (value >> 8)] ^ tables[6][data[1] ^ (value & 0xFFu)] ^ tables[5][data[2]] ^
                tables[4][data[3]] ^ tables[3][data[4]] ^ tables[2][data[5]] ^ tables[1][data[6]] ^ tables[0][data[7]];
    }
    for (; size > 0; --size, ++data) {
        value = ((value << 8) ^ tables[0][(value >> 8) ^ *data]) & 0xFFFFu;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace vorn::chd
