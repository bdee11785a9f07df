// Decodes every hunk of a CHD image and nothing else: first on one thread, then on two threads
// with a handle each, taking alternate hunks, and prints both wall times in seconds:
// "<one thread> <two threads>". The read-ahead workers do nearly all the decoding of a
// sequential read, so two threads that only decode set the extraction benchmark's figures in
// scale: they are about the most the workers can reach.
#include "chd/chd.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Decodes hunks first, first + step, ... through a handle of its own; false on any failure.
bool decode_hunks(const char* path, std::uint32_t first, std::uint32_t step) {
    vorn::chd_file* chd = nullptr;
    if (vorn::chd_open(path, vorn::CHD_OPEN_READ, nullptr, &chd) != vorn::CHDERR_NONE) {
        return false;
    }
    const vorn::chd_header& header = *vorn::chd_get_header(chd);
    std::vector<std::uint8_t> hunk(header.hunkbytes);
    bool decoded = true;
    for (std::uint32_t i = first; decoded && i < header.hunkcount; i += step) {
        decoded = vorn::chd_read(chd, i, hunk.data()) == vorn::CHDERR_NONE;
    }
    vorn::chd_close(chd);
    return decoded;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hunk_decode_bench <chd image>\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    const bool alone = decode_hunks(argv[1], 0, 1);
    const double one_thread = seconds_since(start);

    start = std::chrono::steady_clock::now();
    bool halves[2] = {false, false};
    std::thread other([&] { halves[1] = decode_hunks(argv[1], 1, 2); });
    halves[0] = decode_hunks(argv[1], 0, 2);
    other.join();
    const double two_threads = seconds_since(start);

    if (!alone || !halves[0] || !halves[1]) {
        std::fprintf(stderr, "hunk_decode_bench: cannot decode %s\n", argv[1]);
        return 1;
    }
    std::printf("%.3f %.3f\n", one_thread, two_threads);
    return 0;
}
