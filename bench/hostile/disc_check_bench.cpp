// The disc check of one image, as the search and --iso make it: prints the verdict, so that
// run.sh can time it and read its peak memory from outside.
#include "disc/disc_identification.h"
#include "disc/disc_reader.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: disc_check_bench <image>\n");
        return 2;
    }
    vorn::DiscReader reader(vorn::disc_reader_settings_of_this_process());
    const bool supported = vorn::disc_is_supported(reader, argv[1]);
    const std::string message = supported ? "" : vorn::disc_wrong_disc_message(vorn::disc_verdict(reader, argv[1]));
    vorn::disc_close(reader);
    std::printf("%s\n", supported ? "supported" : message.substr(0, message.find('.')).c_str());
    return 0;
}
