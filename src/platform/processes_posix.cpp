#include "platform/processes.h"

#include "platform/posix/process_start.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vorn {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) >= 0; }

// A standard descriptor that is closed would be handed to the next file the launcher opens, and
// its messages would land in that file. So before main runs each closed one is opened on the null
// device; a closed standard error is remembered for the children that share redirected output.
struct StandardDescriptors {
    bool error_was_closed = false;
    StandardDescriptors() {
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
            if (is_open(fd)) {
                continue;
            }
            error_was_closed = error_was_closed || fd == STDERR_FILENO;
            const int null_device = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (null_device >= 0 && null_device != fd) {
                ::dup2(null_device, fd);
                ::close(null_device);
            }
        }
    }
};
const StandardDescriptors g_standard_descriptors;

bool is_file_or_pipe(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

}  // namespace

ChildProcess ChildProcess::start(const ProcessCommand& command, RedirectedOutput output, StartFailure& failure) {
    failure = {};
    // As on Windows, a child sharing redirected output writes its errors there when the
    // launcher's standard error is closed.
    const bool error_to_output =
        output == RedirectedOutput::shared && g_standard_descriptors.error_was_closed && is_file_or_pipe(STDOUT_FILENO);
    const posix::ProgramStart start = posix::start_program(
        command, {.error = error_to_output ? posix::ChildError::to_output : posix::ChildError::kept});
    ChildProcess child;
    if (start.error != 0) {
        failure.code = static_cast<unsigned long>(start.error);
        failure.bad_format = start.error == ENOEXEC;
        failure.access_denied = start.error == EACCES || start.error == EPERM;
        return child;
    }
    child.process_.reset(start.pid);
    child.id_ = static_cast<unsigned long>(start.pid);
    return child;
}

void ChildProcess::allow_set_foreground() const {}

int ChildProcess::wait() {
    if (!started()) {
        return -1;
    }
    // Once waited for, the id is the system's again.
    const auto pid = static_cast<pid_t>(process_.release());
    int status = 0;
    pid_t result = 0;
    do {
        result = ::waitpid(pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        return -1;
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

void ChildProcessTraits::close(handle_type) noexcept {}

bool running_program_file_can_be_replaced() { return true; }

std::filesystem::path own_executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

unsigned usable_processor_count() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) != 0) {
        return 0;
    }
    return static_cast<unsigned>(CPU_COUNT(&processors));
}

unsigned logical_processor_count() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<unsigned>(count) : 0;
}

unsigned long set_own_high_qos() { return 0; }

void restrict_dll_search_to_system_folder() {}

std::string executable_file_name(std::string_view stem) { return std::string(stem); }

}  // namespace vorn
