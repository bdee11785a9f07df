#pragma once
// The parts of a raw 2352-byte CD-ROM sector that the CD codecs strip and a reader regenerates:
// the sync pattern and the P and Q parity of the Reed-Solomon product code (ECMA-130).
#include <cstdint>

namespace vorn::chd {

constexpr int cd_sector_bytes = 2352;

// Writes the sync pattern into bytes 0..11 and recomputes P (2076..2247), then Q (2248..2351),
// from the header, data and EDC. In a mode 2 sector the four header bytes count as zero.
void cd_regenerate_sync_and_ecc(std::uint8_t* sector);

}  // namespace vorn::chd
