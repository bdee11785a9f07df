#include "platform/jobs.h"

#include "platform/win/process_start.h"
#include "platform/win/support.h"

#include <algorithm>
#include <thread>

namespace vorn {
namespace {

constexpr DWORD kPipeBufferBytes = 65536;

HANDLE handle_of(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }
std::intptr_t native_of(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// A job object whose members all end when its last handle is closed; empty when none was made.
win::Handle create_kill_on_close_job() {
    win::Handle job(CreateJobObjectW(nullptr, nullptr));
    if (job.valid()) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        // Without the limit the job still groups the processes for termination.
        SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return job;
}

// Raises one process of the list when it belongs to the job; false when it could not be asked.
bool raise_if_member(HANDLE job, DWORD process_id) {
    win::Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_SET_INFORMATION, FALSE, process_id));
    if (!process.valid()) {
        return false;
    }
    BOOL member = FALSE;
    if (!IsProcessInJob(process.get(), job, &member)) {
        return false;
    }
    return !member || win::set_high_qos(process.get());
}

}  // namespace

bool JobChild::has_ended() { return empty() || WaitForSingleObject(handle_of(process_.get()), 0) != WAIT_TIMEOUT; }

bool JobChild::exit_code(std::int32_t& code) {
    DWORD value = 0;
    if (empty() || !GetExitCodeProcess(handle_of(process_.get()), &value)) {
        return false;
    }
    code = static_cast<std::int32_t>(value);
    return true;
}

bool JobChild::terminate(std::int32_t code) {
    return !empty() && TerminateProcess(handle_of(process_.get()), static_cast<UINT>(code)) != FALSE;
}

void JobChildTraits::close(handle_type handle) noexcept { CloseHandle(handle_of(handle)); }

bool ProcessJob::terminate(std::int32_t code) {
    return !empty() && TerminateJobObject(handle_of(job_.get()), static_cast<UINT>(code)) != FALSE;
}

void ProcessJob::raise_members_qos(std::uint32_t& processes_seen) {
    if (empty()) {
        return;
    }
    HANDLE job = handle_of(job_.get());
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr) ||
        accounting.TotalProcesses == processes_seen) {
        return;
    }
    // Room for every active process id and the list's header, in pointer-aligned storage.
    const std::size_t bytes = std::size_t{accounting.ActiveProcesses} * 8 + 144;
    std::vector<ULONG_PTR> storage((bytes + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR));
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(storage.data());
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(bytes), nullptr) ||
        list->NumberOfAssignedProcesses != list->NumberOfProcessIdsInList) {
        return;
    }
    bool all_raised = true;
    for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
        all_raised = raise_if_member(job, static_cast<DWORD>(list->ProcessIdList[i])) && all_raised;
    }
    if (all_raised) {
        processes_seen = accounting.TotalProcesses;
    }
}

void ProcessJobTraits::close(handle_type handle) noexcept { CloseHandle(handle_of(handle)); }

bool OutputPipe::read_available(std::string& out, std::size_t limit) {
    char buffer[kReadSize];
    for (std::size_t total = 0; !empty() && total < limit;) {
        DWORD available = 0;
        // Fails once every writer has closed its end and nothing is left.
        if (!PeekNamedPipe(handle_of(pipe_.get()), nullptr, 0, nullptr, &available, nullptr)) {
            return false;
        }
        if (available == 0) {
            return true;
        }
        DWORD got = 0;
        const DWORD wanted = std::min<DWORD>(available, kReadSize);
        if (!ReadFile(handle_of(pipe_.get()), buffer, wanted, &got, nullptr)) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        out.append(buffer, got);
        total += got;
    }
    return !empty();
}

// An anonymous pipe has nothing to wait on, so it is asked again every millisecond.
bool OutputPipe::wait_for_output(std::chrono::milliseconds most) {
    const auto deadline = std::chrono::steady_clock::now() + most;
    while (!empty()) {
        DWORD available = 0;
        // Fails once every writer has closed its end and nothing is left.
        if (!PeekNamedPipe(handle_of(pipe_.get()), nullptr, 0, nullptr, &available, nullptr)) {
            return false;
        }
        if (available != 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        Sleep(1);
    }
    return false;
}

void OutputPipe::read_to_end(std::string& out, std::chrono::milliseconds limit, std::size_t most) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[kReadSize];
    for (std::size_t total = 0; !empty() && total < most && std::chrono::steady_clock::now() < deadline;) {
        DWORD available = 0;
        // Fails once every writer has closed its end and nothing is left.
        if (!PeekNamedPipe(handle_of(pipe_.get()), nullptr, 0, nullptr, &available, nullptr)) {
            return;
        }
        if (available == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        DWORD got = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>({available, kReadSize, most - total}));
        if (!ReadFile(handle_of(pipe_.get()), buffer, wanted, &got, nullptr) || got == 0) {
            return;
        }
        out.append(buffer, got);
        total += got;
    }
}

JobStart start_in_job(const ProcessCommand& command) {
    JobStart start;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_raw = nullptr;
    HANDLE write_raw = nullptr;
    if (!CreatePipe(&read_raw, &write_raw, &inheritable, kPipeBufferBytes)) {
        start.result = JobStartResult::pipe_failed;
        return start;
    }
    win::Handle read_end(read_raw);
    win::Handle write_end(write_raw);
    SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
    win::Handle null_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    win::Handle job = create_kill_on_close_job();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_input.get();
    startup.hStdOutput = write_end.get();
    startup.hStdError = write_end.get();
    const ProcessCommand startable = win::startable_command(command);
    std::wstring command_line = win::widen(flatten_windows_command_line(startable));
    PROCESS_INFORMATION created{};
    const BOOL ok =
        CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                       nullptr, startable.folder.c_str(), &startup, &created);
    write_end.reset();
    null_input.reset();
    if (!ok) {
        return start;
    }
    win::Handle thread(created.hThread);
    start.result = JobStartResult::started;
    start.process = JobChild(native_of(created.hProcess));
    if (job.valid() && AssignProcessToJobObject(job.get(), created.hProcess)) {
        start.job = ProcessJob(native_of(job.release()));
        start.joined_job = true;
    }
    start.high_qos_set = win::set_high_qos(created.hProcess);
    start.high_qos_error = start.high_qos_set ? 0 : GetLastError();
    ResumeThread(thread.get());
    start.output = OutputPipe(FileHandle(native_of(read_end.release())));
    return start;
}

}  // namespace vorn
