// Raw CD sector dumps and Nero images over mutated sectors, chunk chains and footers, opened as
// the disc reader opens a .bin or an .nrg image and read through (read_sector_image.h). The
// first input byte chooses the kind. For a raw dump the rest is the file. For a Nero image the
// rest is what follows its track data, the chunk chain and the footer: the track in front is a
// fixed one of 17 raw sectors with a volume descriptor (kNeroTrack...), so that the mutations land
// on the chain and not on kilobytes of sectors. Whatever the file, it must be refused or read
// within the limits scripts/fuzz.sh gives (512 MB, 5 s an input).
#include "disc/formats/nrg_image.h"
#include "disc/formats/raw_track.h"
#include "fuzz_input_file.h"
#include "read_sector_image.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Raw 2352-byte sectors, user data at 16 (mode 1): the seeds' chains describe this track.
constexpr std::size_t kNeroTrackSectorSize = 2352;
constexpr std::size_t kNeroTrackSectors = 17;

std::vector<std::uint8_t> nero_image(const std::uint8_t* chain, std::size_t size) {
    std::vector<std::uint8_t> file(kNeroTrackSectors * kNeroTrackSectorSize);
    const char descriptor[] =
        "\x01"
        "CD001\x01";
    std::memcpy(file.data() + 16 * kNeroTrackSectorSize + 16, descriptor, sizeof descriptor - 1);
    file.insert(file.end(), chain, chain + size);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const vorn::fuzz::FuzzInputFile raw_file("raw-image", ".bin");
    static const vorn::fuzz::FuzzInputFile nrg_file("raw-image", ".nrg");
    const bool nrg = (data[0] & 1) != 0;
    std::unique_ptr<vorn::SectorImage> image;
    if (nrg) {
        const std::vector<std::uint8_t> file = nero_image(data + 1, size - 1);
        if (nrg_file.write(file.data(), file.size())) {
            if (std::optional<vorn::ImageFile> opened = vorn::open_image_file(nrg_file.path())) {
                image = vorn::open_nrg_image(std::move(opened->file));
            }
        }
    } else if (raw_file.write(data + 1, size - 1)) {
        if (std::optional<vorn::ImageFile> opened = vorn::open_image_file(raw_file.path())) {
            image = vorn::open_raw_image(std::move(opened->file));
        }
    }
    if (image) {
        vorn::fuzz::read_sector_image(*image);
    }
    return 0;
}
