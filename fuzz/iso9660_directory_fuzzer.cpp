// Directory parsing over a mutated ISO 9660 image: the input is the image from its volume
// descriptor on (the 16 sectors of system area before it are zeros and of no interest).
#include "disc/iso9660_lookup.h"
#include "disc/iso9660_records.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSystemArea = 16 * vorn::kDiscSectorSize;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::byte> image(kSystemArea + size);
    std::memcpy(image.data() + kSystemArea, data, size);
    const std::optional<vorn::DiscExtent> root =
        vorn::primary_volume_root(std::span<const std::byte>(image).subspan(kSystemArea));
    if (!root) {
        return 0;
    }
    const vorn::SectorReader read = [&image](std::uint32_t first, std::uint32_t count, std::span<std::byte> out) {
        const std::uint64_t offset = std::uint64_t{first} * vorn::kDiscSectorSize;
        const std::uint64_t bytes = std::uint64_t{count} * vorn::kDiscSectorSize;
        if (offset + bytes > image.size() || out.size() < bytes) {
            return false;
        }
        std::memcpy(out.data(), image.data() + offset, bytes);
        return true;
    };
    for (const char* path :
         {"SYSTEM.CNF", "cdrom0:\\FILE.;1", "A\\B\\C\\DEEP.TXT", "MANY/F40.TXT", "\x01\\SYSTEM.CNF"}) {
        if (const std::optional<vorn::DiscExtent> found = vorn::find_disc_file(read, *root, path)) {
            std::string content;
            vorn::read_extent_whole(read, *found, content);
        }
    }
    return 0;
}
