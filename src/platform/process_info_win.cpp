#include "platform/process_info.h"

#include "platform/win/wide.h"
#include "platform/win/windows_api.h"

#include <shellapi.h>

#include <bit>
#include <cstdint>
#include <memory>

namespace vorn {

std::filesystem::path own_executable_path() {
    constexpr DWORD kCapacity = 32768;
    std::wstring buffer(kCapacity, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), kCapacity);
    if (length == 0 || length >= kCapacity) {
        return {};
    }
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

std::vector<std::string> command_line_arguments(int, char**) {
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (split == nullptr) {
        return {};
    }
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> owner(split, &LocalFree);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(win::narrow(split[i]));
    }
    return arguments;
}

unsigned usable_processor_count() {
    // The mask covers the process's processor group, which holds all of a machine's processors
    // up to 64 of them.
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) {
        return 0;
    }
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process_mask)));
}

}  // namespace vorn
