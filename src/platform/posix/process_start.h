#pragma once
// Starting a program on POSIX, for both process starts (ChildProcess and start_in_job): fork,
// the child's set-up, exec, and a failure between fork and exec reported back to the launcher.
#include "platform/processes.h"

#include <sys/types.h>

namespace vorn::posix {

// The process group the child runs in.
enum class ChildGroup {
    launchers,  // the launcher's own, as a program started from a shell
    // A new group that the child leads, so that it and everything it starts can be ended
    // together. The child is killed when the launcher dies, however it dies, and starts with
    // default signal dispositions and no signal blocked, whatever the launcher has installed.
    own_tied_to_launcher,
};

// Where the child's standard error goes, once the output is set.
enum class ChildError {
    kept,       // left as the output set it
    to_output,  // a copy of the child's standard output, wherever that goes
};

// What the child gets besides the command.
struct ChildSetup {
    ChildGroup group = ChildGroup::launchers;
    // A descriptor for the child's standard output and standard error, its standard input then
    // being the null device; -1 leaves the child the launcher's three standard descriptors.
    int output = -1;
    ChildError error = ChildError::kept;
};

struct ProgramStart {
    pid_t pid = -1;  // the started child, or -1
    int error = 0;   // the errno of the step that failed, 0 when the program runs
};

// Starts the command's program with its arguments in its folder. A failure in the child (its
// set-up, the folder, the exec: ENOEXEC for a file that is no executable) comes back as the
// start's error, and that child has been collected. Every descriptor without close-on-exec is
// inherited.
ProgramStart start_program(const ProcessCommand& command, const ChildSetup& setup);

}  // namespace vorn::posix
