#include "platform/win/process_start.h"

#include "platform/win/support.h"

#include <string>
#include <string_view>

namespace vorn::win {
namespace {

// The folder's own characters, the backslash the system adds to a working folder and the
// terminating null must fit in MAX_PATH.
constexpr std::size_t kLongestStartablePath = MAX_PATH - 2;

constexpr std::wstring_view kExtendedPrefix = LR"(\\?\)";
constexpr std::wstring_view kExtendedUncPrefix = LR"(\\?\UNC\)";
constexpr std::wstring_view kUncPrefix = LR"(\\)";

// The extended-length form that GetShortPathNameW takes beyond MAX_PATH.
std::wstring extended_form(const std::wstring& path) {
    if (path.starts_with(kExtendedPrefix)) {
        return path;
    }
    if (path.starts_with(kUncPrefix)) {
        return std::wstring(kExtendedUncPrefix) + path.substr(kUncPrefix.size());
    }
    return std::wstring(kExtendedPrefix) + path;
}

std::wstring without_extended_prefix(const std::wstring& path) {
    if (path.starts_with(kExtendedUncPrefix)) {
        return std::wstring(kUncPrefix) + path.substr(kExtendedUncPrefix.size());
    }
    if (path.starts_with(kExtendedPrefix)) {
        return path.substr(kExtendedPrefix.size());
    }
    return path;
}

std::filesystem::path startable_path(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    if (native.size() <= kLongestStartablePath) {
        return path;
    }
    const std::wstring extended = extended_form(native);
    const DWORD needed = GetShortPathNameW(extended.c_str(), nullptr, 0);
    if (needed == 0) {
        return path;
    }
    std::wstring shortened(needed, L'\0');
    const DWORD length = GetShortPathNameW(extended.c_str(), shortened.data(), needed);
    if (length == 0 || length >= needed) {
        return path;
    }
    shortened.resize(length);
    shortened = without_extended_prefix(shortened);
    return shortened.size() <= kLongestStartablePath ? std::filesystem::path(shortened) : path;
}

}  // namespace

ProcessCommand startable_command(ProcessCommand command) {
    command.program = startable_path(command.program);
    command.folder = startable_path(command.folder);
    return command;
}

}  // namespace vorn::win
