#pragma once
// What every disc image gives, whatever its kind: user-data sectors of 2048 bytes, the ISO 9660
// volume described in sector 16, and files as runs of sectors. The floor of src/disc: the reader,
// the image kinds, the read-ahead machinery and ISO 9660 all build on it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace vorn {

inline constexpr std::uint32_t kDiscSectorSize = 2048;
// More than any disc holds (a dual-layer DVD holds 8.55 GB): the search considers no larger file,
// and no image kind gives more, whatever its file claims.
inline constexpr std::uint64_t kLargestDiscImage = 9'000'000'000;
// Where the primary volume descriptor lies, which says where the volume's root directory is.
inline constexpr std::uint32_t kVolumeDescriptorSector = 16;

// A file's or directory's first sector and its size in bytes.
struct DiscExtent {
    std::uint32_t sector = 0;
    std::uint32_t size = 0;
};

// Consecutive user-data sectors handed over where they lie instead of copied: pieces of memory
// whose bytes, one piece after another, are the sectors' bytes.
using SectorPieces = std::span<const std::span<const std::byte>>;
// Takes the next pieces of a read; false stops the read.
using SectorPiecesHandler = std::function<bool(SectorPieces pieces)>;

}  // namespace vorn
