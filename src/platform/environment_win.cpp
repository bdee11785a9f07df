#include "platform/environment.h"

#include "platform/win/wide.h"
#include "platform/win/windows_api.h"

namespace vorn {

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

}  // namespace vorn
