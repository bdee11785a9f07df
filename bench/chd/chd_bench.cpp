// Decodes every hunk of a CHD image in one thread, through one handle, and prints how many bytes
// of decoded data that gave and how long it took: "<bytes> <seconds>". bench/chd/run.sh sets this
// beside chdman's extraction of the same image.
#include "chd/chd.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chd_bench IMAGE.chd\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    vorn::chd_file* chd = nullptr;
    const vorn::chd_error opened = vorn::chd_open(argv[1], vorn::CHD_OPEN_READ, nullptr, &chd);
    if (opened != vorn::CHDERR_NONE) {
        std::fprintf(stderr, "chd_bench: %s: %s\n", argv[1], vorn::chd_error_string(opened));
        return 1;
    }
    const vorn::chd_header& header = *vorn::chd_get_header(chd);
    std::vector<std::uint8_t> hunk(header.hunkbytes);
    for (std::uint32_t h = 0; h < header.totalhunks; ++h) {
        const vorn::chd_error result = vorn::chd_read(chd, h, hunk.data());
        if (result != vorn::CHDERR_NONE) {
            std::fprintf(stderr, "chd_bench: %s: hunk %u: %s\n", argv[1], h, vorn::chd_error_string(result));
            vorn::chd_close(chd);
            return 1;
        }
    }
    vorn::chd_close(chd);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%llu %.3f\n", static_cast<unsigned long long>(header.logicalbytes), elapsed.count());
    return 0;
}
