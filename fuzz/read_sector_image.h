#pragma once
// Reads an open image of one of the sector-file kinds (gzip, raw, Nero, cue sheet) as the disc
// check and the extraction read one: forward in runs of sectors from the start until a read
// fails (the image's end, or damage) or a budget is spent, then behind what was read, and once
// past it. Whatever the image, the reads must fail or fill their buffer, never write outside it.
#include "disc/disc_sectors.h"
#include "disc/formats/sector_image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::fuzz {

// Sectors read forward at most: 16 MiB, more than a small input can stand for (a deflate stream
// grows at most about 1032 times) while one input stays quick.
inline constexpr std::uint32_t kForwardSectorBudget = 8192;
inline constexpr std::uint32_t kSectorsPerRead = 64;

inline void read_sector_image(SectorImage& image) {
    std::vector<std::byte> out(std::size_t{kSectorsPerRead} * kDiscSectorSize);
    std::uint32_t first = 0;
    while (first < kForwardSectorBudget && image.read_sectors(first, kSectorsPerRead, out.data())) {
        first += kSectorsPerRead;
    }
    // Behind: the volume descriptor again, then the middle of what was read; then a single
    // sector at the first run that failed.
    image.read_sectors(kVolumeDescriptorSector, 1, out.data());
    image.read_sectors(first / 2, kSectorsPerRead, out.data());
    image.read_sectors(first, 1, out.data());
}

}  // namespace vorn::fuzz
