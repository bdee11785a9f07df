// The CHD decoder over mutated image files: open, every metadata entry, every hunk. Whatever the
// input, the decoder must answer with an error code or bytes, never read or write out of bounds,
// leak, or run away with memory or time.
#include "chd/chd.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// chd_open takes a file name, so each input goes through one file of this process, removed when
// the process ends.
struct InputFile {
    std::string path =
        (std::filesystem::temp_directory_path() / ("vorn-chd-fuzz-" + std::to_string(getpid()) + ".chd")).string();
    ~InputFile() { std::remove(path.c_str()); }
};

const std::string& input_path() {
    static const InputFile file;
    return file.path;
}

bool write_input(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(input_path().c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Hunks can be as large as 16 MiB and as many as eight per input byte; decoding stops after this
// many bytes so that one input stays quick.
constexpr std::uint64_t decode_budget = 64u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!write_input(data, size)) {
        return 0;
    }
    vorn::chd_file* chd = nullptr;
    if (vorn::chd_open(input_path().c_str(), vorn::CHD_OPEN_READ, nullptr, &chd) != vorn::CHDERR_NONE) {
        return 0;
    }
    const vorn::chd_header& header = *vorn::chd_get_header(chd);

    std::uint8_t text[256];
    for (std::uint32_t index = 0;; ++index) {
        std::uint32_t length = 0;
        std::uint32_t tag = 0;
        std::uint8_t flags = 0;
        if (vorn::chd_get_metadata(chd, vorn::CHDMETATAG_WILDCARD, index, text, 255, &length, &tag, &flags) !=
            vorn::CHDERR_NONE) {
            break;
        }
        // The same entry found by its own tag.
        vorn::chd_get_metadata(chd, tag, 0, text, 255, &length, nullptr, nullptr);
    }

    std::vector<std::uint8_t> hunk(header.hunkbytes);
    std::uint64_t decoded = 0;
    for (std::uint32_t h = 0; h < header.totalhunks && decoded < decode_budget; ++h, decoded += header.hunkbytes) {
        vorn::chd_read(chd, h, hunk.data());
    }
    vorn::chd_read(chd, header.totalhunks, hunk.data());
    vorn::chd_close(chd);
    return 0;
}
