// CSO and ZSO images over mutated headers, indexes and blocks: opened as the disc reader opens
// them and read from end to end, through the reading thread alone or with the read-ahead
// workers. The first input byte chooses CSO or ZSO and the workers; the rest is the image file.
// Whatever the image, it must be refused or read within the limits scripts/fuzz.sh gives
// (512 MB, 5 s an input), and never outside its buffers.
#include "disc/disc_sectors.h"
#include "disc/formats/compressed_iso_image.h"
#include "disc/read_ahead/read_ahead_image.h"
#include "fuzz_input_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

const vorn::fuzz::FuzzInputFile& cso_file() {
    static const vorn::fuzz::FuzzInputFile file("compressed-iso", ".cso");
    return file;
}
const vorn::fuzz::FuzzInputFile& zso_file() {
    static const vorn::fuzz::FuzzInputFile file("compressed-iso", ".zso");
    return file;
}

// A header may claim 9 GB of blocks that a few bytes of index all point at one stored block:
// reading them all would take minutes. The reads stop after this many sectors, still past the
// first megabytes of blocks.
constexpr std::uint32_t kSectorBudget = 8192;
constexpr std::uint32_t kSectorsPerRead = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool zso = (data[0] & 1) != 0;
    const vorn::fuzz::FuzzInputFile& file = zso ? zso_file() : cso_file();
    if (!file.write(data + 1, size - 1)) {
        return 0;
    }
    std::optional<vorn::ImageFile> opened = vorn::open_image_file(file.path());
    if (!opened) {
        return 0;
    }
    static vorn::ReadAheadImage image(false);
    if (!image.open(vorn::open_compressed_iso_blocks(
            std::move(*opened), zso ? vorn::CompressedIsoKind::zso : vorn::CompressedIsoKind::cso))) {
        return 0;
    }
    if ((data[0] & 2) != 0) {
        image.start_read_ahead();
    }
    vorn::ReadAheadCounters counters;
    std::vector<std::byte> out(std::size_t{kSectorsPerRead} * vorn::kDiscSectorSize);
    // A read that fails (a damaged block, the image's end) does not stop the reads after it.
    for (std::uint32_t first = 0; first < kSectorBudget; first += kSectorsPerRead) {
        image.read_sectors(first, kSectorsPerRead, out.data(), counters);
    }
    image.close();
    return 0;
}
