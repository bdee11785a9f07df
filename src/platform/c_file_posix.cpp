#include "platform/c_file.h"

namespace vorn {

CFile open_c_file(const std::filesystem::path& path, const char* mode) { return CFile(std::fopen(path.c_str(), mode)); }

}  // namespace vorn
