#include "platform/executable_name.h"

namespace vorn {

std::string executable_file_name(std::string_view stem) { return std::string(stem) + ".exe"; }

}  // namespace vorn
