#pragma once
// The whole process environment, for the checks that look at every variable at once.
#include <string>
#include <vector>

namespace vorn {

// Every entry of the process environment as it stands now, as UTF-8 "NAME=value" texts in the
// environment's own order (the wide block, converted, on Windows).
std::vector<std::string> environment_entries();

}  // namespace vorn
