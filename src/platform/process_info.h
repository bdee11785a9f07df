#pragma once
// What the running process knows about itself: its executable, its command line and the
// processors it may run on.
#include <filesystem>
#include <string>
#include <vector>

namespace vorn {

// The full path of the running executable; empty when it cannot be read.
std::filesystem::path own_executable_path();

// The process's arguments without the program name, as UTF-8 texts. On Windows they come from
// the wide command line split by CommandLineToArgvW (argc and argv are ignored); elsewhere
// argv is used. An unreadable command line yields an empty list.
std::vector<std::string> command_line_arguments(int argc, char** argv);

// The number of processors the process may run on: its affinity, which a container or a
// launcher like taskset may narrow to fewer than the machine has. 0 when unknown.
unsigned usable_processor_count();

}  // namespace vorn
