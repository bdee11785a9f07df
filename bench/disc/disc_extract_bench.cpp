// Opens a disc image, extracts the five game files into a folder and closes it, the way the
// preparation does, then prints the wall time in seconds and the process's peak resident memory
// in KiB: "<seconds> <peak KiB>". With BENCH_CHECK_FIRST set it first checks the image and closes
// it, as the preparation's choice of disc does before the extraction opens it again. Read-ahead
// follows VORN_CHD_NOPREFETCH as in the launcher, and VORN_LAUNCHER_LOG with VORN_CHDSTAT shows
// its statistics line. Built natively and for Windows.
#include "core/output.h"
#include "disc/disc_identification.h"
#include "disc/disc_reader.h"
#include "peak_memory.h"
#include "platform/environment.h"
#include "prepare/extract_disc_files.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: disc_extract_bench <disc image> <extract folder>\n");
        return 2;
    }
    const vorn::OutputSwitchesOn log_switch({.log_enabled = vorn::env_present("VORN_LAUNCHER_LOG")});
    vorn::DiscReader reader(vorn::disc_reader_settings_of_this_process());
    const auto start = std::chrono::steady_clock::now();
    if (vorn::env_present("BENCH_CHECK_FIRST")) {
        if (!vorn::disc_is_supported(reader, argv[1])) {
            std::fprintf(stderr, "disc_extract_bench: %s is not the supported disc\n", argv[1]);
            return 1;
        }
        vorn::disc_close(reader);
    }
    if (!vorn::disc_open(reader, argv[1])) {
        std::fprintf(stderr, "disc_extract_bench: cannot open %s\n", argv[1]);
        return 1;
    }
    std::string message;
    const bool extracted = vorn::extract_disc_files(reader, argv[2], message);
    vorn::disc_close(reader);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!extracted) {
        std::fprintf(stderr, "disc_extract_bench: %s\n", message.c_str());
        return 1;
    }
    std::printf("%.3f %" PRIu64 "\n", elapsed.count(), peak_resident_kib());
    return 0;
}
