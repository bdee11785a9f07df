#include "platform/jobs.h"

#include "platform/posix/process_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>

namespace vorn {
namespace {

constexpr int kSignalExitBase = 128;

std::int32_t exit_code_of(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return kSignalExitBase + WTERMSIG(status);
    }
    return 1;
}

pid_t pid_of(std::intptr_t native) { return static_cast<pid_t>(native); }

// The highest file descriptor the launcher has open, or -1 when they cannot be listed.
int highest_open_descriptor() {
    int highest = -1;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        int number = 0;
        const auto [last, failure] = std::from_chars(name.data(), name.data() + name.size(), number);
        if (failure == std::errc() && last == name.data() + name.size()) {
            highest = std::max(highest, number);
        }
    }
    return highest;
}

// Forks the keeper of `group`: a process in the group that waits, with every signal blocked, for
// the signal the system sends when the launcher's forking thread ends, and then ends the whole
// group. The builder's own death signal does not reach what the builder starts, nor does the
// build lock, which such a process does not inherit. The keeper holds what a started program
// holds (the descriptors without close-on-exec, the build lock among them) until the group is
// ended; ending the group ends the keeper too. It is returned only once it has let go of the
// others, through a pipe whose end it closes last. Only async-signal-safe calls run in it. Its
// id, or -1.
pid_t start_group_keeper(pid_t group) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return -1;
    }
    const int highest_descriptor = highest_open_descriptor();
    const pid_t launcher = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        sigset_t every_signal;
        sigfillset(&every_signal);
        sigprocmask(SIG_SETMASK, &every_signal, nullptr);
        for (int descriptor = STDERR_FILENO + 1; descriptor <= highest_descriptor; ++descriptor) {
            const int flags = fcntl(descriptor, F_GETFD);
            if (descriptor != ready[1] && flags >= 0 && (flags & FD_CLOEXEC) != 0) {
                close(descriptor);
            }
        }
        close(ready[1]);
        setpgid(0, group);
        prctl(PR_SET_PDEATHSIG, SIGUSR1);
        // The launcher may have died before the request took hold.
        if (getppid() == launcher) {
            sigset_t launcher_gone;
            sigemptyset(&launcher_gone);
            sigaddset(&launcher_gone, SIGUSR1);
            int received = 0;
            sigwait(&launcher_gone, &received);
        }
        killpg(group, SIGKILL);
        _exit(0);
    }
    close(ready[1]);
    if (pid > 0) {
        setpgid(pid, group);  // also here, so that ending the group after this ends the keeper
        char ignored = 0;
        while (read(ready[0], &ignored, 1) < 0 && errno == EINTR) {
        }
    }
    close(ready[0]);
    return pid;
}

}  // namespace

bool JobChild::has_ended() {
    if (!process_.valid()) {
        return true;  // collected, or never started
    }
    // WNOWAIT leaves the process a zombie: its id, and with it the id of its process group,
    // stays taken until close, so ending the group afterwards can never hit a stranger.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(process_.get()), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return errno != EINTR;
    }
    return info.si_pid != 0;
}

bool JobChild::exit_code(std::int32_t& code) {
    if (!reaped_code_) {
        if (!process_.valid()) {
            return false;
        }
        const pid_t pid = pid_of(process_.get());
        int status = 0;
        pid_t result = 0;
        do {
            result = waitpid(pid, &status, 0);
        } while (result < 0 && errno == EINTR);
        if (result != pid) {
            return false;
        }
        reaped_code_ = exit_code_of(status);
        static_cast<void>(process_.release());  // collected: the id is the system's again
    }
    code = *reaped_code_;
    return true;
}

bool JobChild::terminate(std::int32_t) { return process_.valid() && kill(pid_of(process_.get()), SIGKILL) == 0; }

// Never leave a zombie behind: a child still running is ended and collected.
void JobChildTraits::close(handle_type handle) noexcept {
    kill(pid_of(handle), SIGKILL);
    int ignored = 0;
    while (waitpid(pid_of(handle), &ignored, 0) < 0 && errno == EINTR) {
    }
}

bool ProcessJob::terminate(std::int32_t) { return job_.valid() && killpg(pid_of(job_.get()), SIGKILL) == 0; }

void ProcessJob::raise_members_qos(std::uint32_t&) {}

void ProcessJobTraits::close(handle_type handle) noexcept { killpg(pid_of(handle), SIGKILL); }

bool OutputPipe::read_available(std::string& out, std::size_t limit) {
    char buffer[kReadSize];
    for (std::size_t total = 0; !empty() && total < limit;) {
        const ssize_t got = ::read(static_cast<int>(pipe_.get()), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        if (got <= 0) {
            return false;  // every writer has closed its end, or the pipe failed
        }
        out.append(buffer, static_cast<std::size_t>(got));
        total += static_cast<std::size_t>(got);
    }
    return !empty();
}

bool OutputPipe::wait_for_output(std::chrono::milliseconds most) {
    if (empty()) {
        return false;
    }
    pollfd waiting{static_cast<int>(pipe_.get()), POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&waiting, 1, static_cast<int>(most.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (waiting.revents & POLLIN) != 0;
}

void OutputPipe::read_to_end(std::string& out, std::chrono::milliseconds limit, std::size_t most) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[kReadSize];
    for (std::size_t total = 0; !empty() && total < most;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        pollfd waiting{static_cast<int>(pipe_.get()), POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return;
        }
        const ssize_t got = ::read(static_cast<int>(pipe_.get()), buffer, std::min(sizeof buffer, most - total));
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            return;  // every writer has closed its end
        }
        out.append(buffer, static_cast<std::size_t>(got));
        total += static_cast<std::size_t>(got);
    }
}

JobStart start_in_job(const ProcessCommand& command) {
    JobStart start;
    if (command.program.empty()) {
        return start;
    }
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        start.result = JobStartResult::pipe_failed;
        return start;
    }
    FileHandle read_end(ends[0]);
    FileHandle write_end(ends[1]);
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);

    const pid_t pid =
        posix::start_program(command, {.group = posix::ChildGroup::own_tied_to_launcher, .output = ends[1]}).pid;
    // Before the keeper is forked, which must not hold the pipe open after the builder's end.
    write_end.reset();
    if (pid < 0) {
        return start;
    }
    start.result = JobStartResult::started;
    start.process = JobChild(pid);
    const pid_t keeper = start_group_keeper(pid);
    start.job = keeper > 0 ? ProcessJob(pid, JobChild(keeper)) : ProcessJob(pid);
    start.output = OutputPipe(std::move(read_end));
    start.joined_job = true;
    start.high_qos_set = true;  // no throttling to opt out of
    return start;
}

}  // namespace vorn
