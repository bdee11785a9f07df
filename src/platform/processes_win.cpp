#include "platform/processes.h"

#include "platform/win/process_start.h"
#include "platform/win/support.h"

#include <shellapi.h>

#include <bit>
#include <cstdint>

namespace vorn {
namespace {

// Memory that a system call allocated with LocalAlloc for the caller to free.
struct LocalMemoryTraits {
    using handle_type = void*;
    static void* invalid() noexcept { return nullptr; }
    static bool is_valid(void* memory) noexcept { return memory != nullptr; }
    static void close(void* memory) noexcept { LocalFree(memory); }
};

constexpr DWORD kErrorVirusInfected = 225;  // ERROR_VIRUS_INFECTED, which mingw's headers lack

bool is_valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// A standard output redirected to a file or a pipe is shared with the child, so that a script
// capturing the launcher's output also gets the child's.
bool share_redirected_handles(STARTUPINFOW& startup) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!is_valid(output)) {
        return false;
    }
    const DWORD type = GetFileType(output);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) {
        return false;
    }
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = is_valid(error) ? error : output;
    startup.hStdInput = input;
    for (const HANDLE handle : {output, error, input}) {
        if (is_valid(handle)) {
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        }
    }
    return true;
}

}  // namespace

ChildProcess ChildProcess::start(const ProcessCommand& command, RedirectedOutput output, StartFailure& failure) {
    failure = {};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const BOOL inherit = output == RedirectedOutput::shared && share_redirected_handles(startup) ? TRUE : FALSE;
    const ProcessCommand startable = win::startable_command(command);
    std::wstring command_line = win::widen(flatten_windows_command_line(startable));
    PROCESS_INFORMATION info{};
    ChildProcess child;
    if (!CreateProcessW(startable.program.c_str(), command_line.data(), nullptr, nullptr, inherit, 0, nullptr,
                        startable.folder.c_str(), &startup, &info)) {
        const DWORD code = GetLastError();
        failure.code = code;
        failure.bad_format = code == ERROR_BAD_EXE_FORMAT;
        failure.access_denied = code == ERROR_ACCESS_DENIED || code == kErrorVirusInfected;
        return child;
    }
    const win::Handle thread(info.hThread);
    child.process_.reset(reinterpret_cast<std::intptr_t>(info.hProcess));
    child.id_ = info.dwProcessId;
    return child;
}

void ChildProcess::allow_set_foreground() const {
    if (started()) {
        AllowSetForegroundWindow(id_);
    }
}

int ChildProcess::wait() {
    if (!started()) {
        return -1;
    }
    const auto process = reinterpret_cast<HANDLE>(process_.get());
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    const bool read = GetExitCodeProcess(process, &code) != 0;
    close();
    return read ? static_cast<int>(code) : -1;
}

void ChildProcessTraits::close(handle_type handle) noexcept { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

bool running_program_file_can_be_replaced() { return false; }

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
    const UniqueHandle<LocalMemoryTraits> owner(split);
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

unsigned logical_processor_count() { return GetActiveProcessorCount(ALL_PROCESSOR_GROUPS); }

unsigned long set_own_high_qos() { return win::set_high_qos(GetCurrentProcess()) ? 0 : GetLastError(); }

// SetDefaultDllDirectories fails only for flags it does not know; this one exists since
// Windows 8 (and Windows 7 with KB2533623), older than anything the launcher runs on.
void restrict_dll_search_to_system_folder() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

std::string executable_file_name(std::string_view stem) { return std::string(stem) + ".exe"; }

}  // namespace vorn
