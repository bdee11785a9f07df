// Runs one disc search, the launcher's own (the whole folder list from the environment, the
// candidates opened and checked), and prints what it found: the path, or an empty line.
// With VORN_LAUNCHER_LOG, its log lines say how much it examined.
// bench/disc_search/run.sh times it beside find over the same tree.
#include "core/output.h"
#include "disc/disc_reader.h"
#include "disc_search/disc_search.h"
#include "disc_search/disc_search_folders.h"
#include "platform/environment.h"

#include <cstdio>
#include <string>

int main() {
    const vorn::OutputSwitchesOn log_switch({.log_enabled = vorn::env_present("VORN_LAUNCHER_LOG")});
    vorn::DiscReader reader(vorn::disc_reader_settings_of_this_process());
    const std::string found = vorn::disc_search(reader, vorn::search_install_folder()).found;
    vorn::disc_close(reader);
    std::printf("%s\n", found.c_str());
    return 0;
}
