#pragma once
// Running the package's builder: its fixed command line in the install folder, inside a job that
// ends all its processes, its line protocol turned into progress and console lines, cancelling,
// and one result with a reported message.
#include "core/exit_code.h"
#include "core/launcher_state.h"
#include "platform/jobs.h"
#include "prepare/builder_events.h"
#include "prepare/long_builder_line.h"
#include "ui/presentation.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

// The runner's handle on one running builder. The three handles are empty once the end was seen.
struct BuilderProcess {
    JobChild process;
    ProcessJob job;  // may be empty: no job could be made, or the builder could not join it
    OutputPipe output_pipe;
    std::uint32_t processes_seen = 0;  // the job's process count when all were last raised
    std::string pending_output;        // output received after the last line feed
    // Set while the bytes after the last line feed are a line too long to keep whole: they go
    // into it as they arrive, and at its line feed its stand-in is the line.
    std::optional<LongBuilderLine> long_line;
    // Set once the builder has been seen to end: until then, or until the pipe's end, what the
    // processes it left running still write counts.
    std::optional<std::chrono::steady_clock::time_point> late_output_deadline;
};

// Runs the builder of the run's install folder for its game cache and build key, in the given
// mode, to its end, reporting every failure itself, with its progress on `presentation`, and
// gives success, cancelled, builder_not_started or builder_failed. Must run on the thread of the
// progress window.
ExitCode run_builder(const LauncherState& state, Presentation& presentation, BuilderMode mode);

// One read without blocking, of at most 1 MiB: appends the complete output lines to `lines`
// and returns true while the builder runs, and after its end for as long as the processes it left
// running hold the pipe open, up to two seconds. Then: ends whatever it left running, takes what
// is left in the pipe, stores its exit code (1 when unreadable), closes the process, the pipe and
// the job, and returns false.
bool poll_builder(BuilderProcess& builder, std::vector<std::string>& lines, std::int32_t& exit_code);

}  // namespace vorn
