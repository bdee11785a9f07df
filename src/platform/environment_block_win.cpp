#include "platform/environment_block.h"

#include "platform/win/wide.h"
#include "platform/win/windows_api.h"

#include <cwchar>
#include <memory>

namespace vorn {
namespace {

struct EnvironmentBlockFree {
    void operator()(wchar_t* block) const { FreeEnvironmentStringsW(block); }
};

}  // namespace

// The wide block rather than the C library's narrow copy: it also holds what the process set
// with SetEnvironmentVariableW after start-up, and names convert to UTF-8 without loss.
std::vector<std::string> environment_entries() {
    std::vector<std::string> entries;
    const std::unique_ptr<wchar_t, EnvironmentBlockFree> block(GetEnvironmentStringsW());
    if (!block) {
        return entries;
    }
    for (const wchar_t* entry = block.get(); *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        entries.push_back(win::narrow(entry));
    }
    return entries;
}

}  // namespace vorn
