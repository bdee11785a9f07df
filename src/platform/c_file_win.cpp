#include "platform/c_file.h"

#include "platform/win/wide.h"

namespace vorn {

CFile open_c_file(const std::filesystem::path& path, const char* mode) {
    return CFile(_wfopen(path.c_str(), win::widen(mode).c_str()));
}

}  // namespace vorn
