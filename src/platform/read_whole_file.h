#pragma once
// Reading a small file whole, as every record, journal and remembered path is read.
#include <filesystem>
#include <string>

namespace vorn {

// The file's bytes. A file that cannot be opened or read gives the empty string: a missing file
// and an unreadable one are not told apart.
std::string read_whole_file(const std::filesystem::path& path);

}  // namespace vorn
