#pragma once
// File names of programs: "node.exe" on Windows is "node" elsewhere.
#include <string>
#include <string_view>

namespace vorn {

// The file name of the program `stem` on this system.
std::string executable_file_name(std::string_view stem);

}  // namespace vorn
