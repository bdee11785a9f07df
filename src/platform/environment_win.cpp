#include "platform/environment.h"

#include "platform/unique_handle.h"
#include "platform/win/support.h"

#include <cwchar>

namespace vorn {
namespace {

struct EnvironmentBlockTraits {
    using handle_type = wchar_t*;
    static wchar_t* invalid() noexcept { return nullptr; }
    static bool is_valid(wchar_t* block) noexcept { return block != nullptr; }
    static void close(wchar_t* block) noexcept { FreeEnvironmentStringsW(block); }
};

}  // namespace

std::optional<std::string> env_get(const std::string& name) {
    const std::wstring wide_name = win::widen(name);
    SetLastError(ERROR_SUCCESS);
    const DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (needed == 0) {
        // An empty variable also reports 0, but leaves no error behind.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return std::nullopt;
        }
        return std::string();
    }
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
    if (length >= needed) {
        return std::string();
    }
    value.resize(length);
    return win::narrow(value);
}

bool env_present(const std::string& name) { return env_get(name).has_value(); }

void env_set(const std::string& name, const std::string& value) {
    SetEnvironmentVariableW(win::widen(name).c_str(), win::widen(value).c_str());
}

void env_remove(const std::string& name) { SetEnvironmentVariableW(win::widen(name).c_str(), nullptr); }

// The wide block rather than the C library's narrow copy: it also holds what the process set
// with SetEnvironmentVariableW after start-up, and names convert to UTF-8 without loss.
std::vector<std::string> environment_entries() {
    std::vector<std::string> entries;
    const UniqueHandle<EnvironmentBlockTraits> block(GetEnvironmentStringsW());
    if (!block) {
        return entries;
    }
    for (const wchar_t* entry = block.get(); *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        entries.push_back(win::narrow(entry));
    }
    return entries;
}

}  // namespace vorn
