#pragma once
// An open disc image of one kind that yields 2048-byte user-data sectors: a plain ISO, or any
// other kind but those of compressed blocks (CHD, CSO, ZSO), whose decoding has read-ahead
// threads of its own (see read_ahead/read_ahead_image.h).
#include <cstddef>
#include <cstdint>

namespace vorn {

class SectorImage {
public:
    SectorImage() = default;
    SectorImage(const SectorImage&) = delete;
    SectorImage& operator=(const SectorImage&) = delete;
    virtual ~SectorImage() = default;

    // Copies count sectors from first_sector into out (count x 2048 bytes). False for a sector
    // beyond the image or when the image cannot give it.
    virtual bool read_sectors(std::uint32_t first_sector, std::uint32_t count, std::byte* out) = 0;

    // The most bytes the image can give, when its file bounds that below what any disc holds (a
    // compressed file can expand only so far): no extent that ends beyond can be read.
    [[nodiscard]] virtual std::uint64_t size_limit() const { return UINT64_MAX; }
};

}  // namespace vorn
