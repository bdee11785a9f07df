#include "platform/posix/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

namespace vorn::posix {
namespace {

// In the child: joins a new group and ties its life to the launcher's. Ends the child when the
// launcher is already gone.
void tie_to_launcher(pid_t launcher) {
    setpgid(0, 0);
    // Sent when the thread that forked ends: the launcher starts builders on its main thread.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The launcher may have died before the request took hold.
    if (getppid() != launcher) {
        _exit(127);
    }
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        signal(signal_number, SIG_DFL);
    }
    sigset_t no_mask;
    sigemptyset(&no_mask);
    sigprocmask(SIG_SETMASK, &no_mask, nullptr);
}

// In the child: the standard descriptors as the set-up asks; 0, or the errno of the failed step.
int redirect_streams(const ChildSetup& setup) {
    if (setup.output >= 0) {
        const int null_input = open("/dev/null", O_RDONLY);
        if (null_input < 0 || dup2(null_input, STDIN_FILENO) < 0 || dup2(setup.output, STDOUT_FILENO) < 0 ||
            dup2(setup.output, STDERR_FILENO) < 0) {
            return errno;
        }
    }
    if (setup.error == ChildError::to_output) {
        // Best effort: the child still runs, with the standard error it has.
        dup2(STDOUT_FILENO, STDERR_FILENO);
    }
    return 0;
}

// In the launcher: the errno the child wrote before its exec failed, or 0 once the exec closed
// the pipe unwritten.
int read_report(int report) {
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(report, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

// Only async-signal-safe calls run between fork and exec: the argument vector is made before.
// A failure there comes back through a pipe closed on exec, whose empty read means the program
// runs.
ProgramStart start_program(const ProcessCommand& command, const ChildSetup& setup) {
    std::vector<std::string> texts;
    texts.push_back(command.program.string());
    for (const CommandArgument& argument : command.arguments) {
        texts.push_back(argument.text);
    }
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    const std::string folder = command.folder.string();

    ProgramStart start;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        start.error = errno;
        return start;
    }
    const pid_t launcher = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        if (setup.group == ChildGroup::own_tied_to_launcher) {
            tie_to_launcher(launcher);
        }
        int error = redirect_streams(setup);
        if (error == 0 && chdir(folder.c_str()) != 0) {
            error = errno;
        }
        if (error == 0) {
            execv(argv[0], argv.data());
            error = errno;
        }
        [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
        _exit(127);
    }
    if (pid < 0) {
        start.error = errno;
        close(report[0]);
        close(report[1]);
        return start;
    }
    close(report[1]);
    if (setup.group == ChildGroup::own_tied_to_launcher) {
        // Also here, so that the group exists before the launcher may end it.
        setpgid(pid, pid);
    }
    start.error = read_report(report[0]);
    close(report[0]);
    if (start.error != 0) {
        int ignored = 0;
        while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
        return start;
    }
    start.pid = pid;
    return start;
}

}  // namespace vorn::posix
