#include "platform/child_process.h"

#include "platform/win/wide.h"
#include "platform/win/windows_api.h"

namespace vorn {
namespace {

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

ChildProcess ChildProcess::start(const ProcessCommand& command, const std::filesystem::path& working_folder,
                                 bool share_redirected_output, StartFailure& failure) {
    failure = {};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const BOOL inherit = share_redirected_output && share_redirected_handles(startup) ? TRUE : FALSE;
    std::wstring command_line = win::widen(command.command_line);
    PROCESS_INFORMATION info{};
    ChildProcess child;
    if (!CreateProcessW(command.executable.c_str(), command_line.data(), nullptr, nullptr, inherit, 0, nullptr,
                        working_folder.c_str(), &startup, &info)) {
        const DWORD code = GetLastError();
        failure.code = code;
        failure.bad_format = code == ERROR_BAD_EXE_FORMAT;
        failure.access_denied = code == ERROR_ACCESS_DENIED || code == kErrorVirusInfected;
        return child;
    }
    CloseHandle(info.hThread);
    child.native_ = reinterpret_cast<std::intptr_t>(info.hProcess);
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
    const HANDLE process = reinterpret_cast<HANDLE>(native_);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    const bool read = GetExitCodeProcess(process, &code) != 0;
    close();
    return read ? static_cast<int>(code) : -1;
}

void ChildProcess::close() {
    if (started()) {
        CloseHandle(reinterpret_cast<HANDLE>(native_));
        native_ = kNone;
    }
}

}  // namespace vorn
