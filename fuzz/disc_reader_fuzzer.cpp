// The whole disc reader over mutated images, as the launcher meets them: open, the disc check
// and the wrong-disc message, file lookups and the extraction's reads, with the read-ahead
// workers and without. The first input byte chooses a CHD or a plain image and the workers; the
// rest is the image file. Whatever the image, the reader must refuse it or read it within the
// limits scripts/fuzz.sh gives (512 MB, 5 s an input).
#include "disc/disc_files.h"
#include "disc/disc_identification.h"
#include "disc/disc_reader.h"
#include "fuzz_input_file.h"

#include <cstdint>
#include <string>

namespace {

const vorn::fuzz::FuzzInputFile& chd_file() {
    static const vorn::fuzz::FuzzInputFile file("disc-reader", ".chd");
    return file;
}
const vorn::fuzz::FuzzInputFile& iso_file() {
    static const vorn::fuzz::FuzzInputFile file("disc-reader", ".iso");
    return file;
}

// A claimed 4 GiB file of an image of zero hunks reads quickly, yet not in five seconds: the
// extraction's reads stop after this much, which still crosses several pieces and many hunks.
constexpr std::uint64_t kExtractionBudget = 16u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool as_chd = (data[0] & 1) != 0;
    const vorn::fuzz::FuzzInputFile& file = as_chd ? chd_file() : iso_file();
    if (!file.write(data + 1, size - 1)) {
        return 0;
    }
    static vorn::DiscReader with_workers(vorn::DiscReaderSettings{.read_ahead = true});
    static vorn::DiscReader without_workers(vorn::DiscReaderSettings{.read_ahead = false});
    vorn::DiscReader& reader = (data[0] & 2) != 0 ? without_workers : with_workers;
    vorn::disc_is_supported(reader, file.path());
    vorn::disc_wrong_disc_message(vorn::disc_verdict(reader, file.path()));
    const std::string boot_file = vorn::disc_boot_file_name(reader);
    for (const std::string& name :
         {std::string("SYSTEM.CNF"), boot_file, std::string("CORE.QVB"), std::string("A\\B\\C.TXT")}) {
        vorn::DiscExtent extent;
        if (!vorn::disc_find_file(reader, name, extent)) {
            continue;
        }
        std::uint64_t read = 0;
        vorn::disc_read_extent(reader, extent, [&read](vorn::SectorPieces pieces) {
            for (const std::span<const std::byte> piece : pieces) {
                read += piece.size();
            }
            return read < kExtractionBudget;
        });
    }
    vorn::disc_close(reader);
    return 0;
}
