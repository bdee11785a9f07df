#pragma once
// What the running process knows about itself: its executable and its command line.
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

}  // namespace vorn
