#include "prepare/builder_runner.h"

#include "core/output.h"
#include "package/entry_query.h"
#include "package/ready_build.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "prepare/builder_events.h"
#include "ui/progress_state.h"

#include <chrono>
#include <string_view>
#include <system_error>

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kPollWaitMs = 50;
// A poll reads at most this much, which bounds the lines it hands over at once.
constexpr std::size_t kReadPerPoll = 1 << 20;
// Between two pumps of the window the output is taken for as long as it keeps coming, up to this
// long, so that a builder writing without pause cannot keep the window from being pumped or the
// user from cancelling. Output counts as still coming while no pause is longer than
// kOutputPause: a writer refills the emptied pipe within microseconds.
constexpr std::chrono::milliseconds kReadingPerRound{50};
constexpr std::chrono::milliseconds kOutputPause{2};
// Once the builder has ended, how long the processes it left running may still write to the pipe
// (a late `checked` or `error` counts) before they are ended with the job.
constexpr std::chrono::milliseconds kLateOutputWait{2000};
// Once the builder and its leftovers are ended, the longest wait for the pipe's end, in case a
// process outside the job still holds it.
constexpr std::chrono::milliseconds kDrainLimit{2000};

constexpr const char* kIncompletePackage =
    "The game package is incomplete (toolchain/ or builder/ is missing). Please download VORN-Cairn2 again and "
    "extract it over this folder, replacing the files. Do not delete the folder first: your saves (saves) and "
    "settings (data) are inside it.";

// What split_lines does with a carriage return before a line feed.
enum class CarriageReturns { remove, keep };

LongBuilderLine& long_line_of(BuilderProcess& builder) {
    return builder.long_line ? *builder.long_line : builder.long_line.emplace();
}

// Moves the complete lines of `pending` to `lines`. A protocol line is a few hundred bytes; one
// longer than kLongestBuilderLine is never held whole, and its stand-in takes its place.
void split_lines(BuilderProcess& builder, std::vector<std::string>& lines, CarriageReturns carriage_returns) {
    std::string& pending = builder.pending_output;
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line = std::string_view(pending).substr(start, end - start);
        if (builder.long_line || line.size() > kLongestBuilderLine) {
            long_line_of(builder).add(line);
            if (auto stand_in = builder.long_line->finish()) {
                lines.push_back(std::move(*stand_in));
            }
            builder.long_line.reset();
            continue;
        }
        std::string& kept = lines.emplace_back(line);
        if (carriage_returns == CarriageReturns::remove && !kept.empty() && kept.back() == '\r') {
            kept.pop_back();
        }
    }
    const std::string_view rest = std::string_view(pending).substr(start);
    if (builder.long_line || rest.size() > kLongestBuilderLine) {
        long_line_of(builder).add(rest);
        pending.clear();
    } else {
        pending.erase(0, start);
    }
}

// Node.js runs the builder's script in the install folder.
ProcessCommand builder_command(const LauncherState& state, BuilderMode mode, const std::filesystem::path& node,
                               const std::filesystem::path& script) {
    ProcessCommand command{node,
                           {path_to_utf8(script), "--install", path_to_utf8(state.install_path), "--cache",
                            path_to_utf8(state.game_cache_path), "--json"},
                           state.install_path};
    std::vector<CommandArgument>& arguments = command.arguments;
    if (mode == BuilderMode::check_package) {
        arguments.emplace_back("--check-package");
    }
    arguments.emplace_back("--jobs");
    if (auto jobs = env_get("VORN_BUILD_JOBS")) {
        arguments.push_back(std::move(*jobs));
    } else {
        const unsigned processors = logical_processor_count();
        arguments.push_back(std::to_string(processors == 0 ? 1 : processors));
    }
    if (state.rebuild) {
        arguments.emplace_back("--force");
    }
    return command;
}

double seconds_since(Clock::time_point start) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count()) /
           1e9;
}

void treat_lines(const LauncherState& state, Presentation& presentation, const std::vector<std::string>& lines,
                 BuilderRunState& run, Clock::time_point start) {
    ProgressState& progress = progress_state();
    for (const std::string& line : lines) {
        const BuilderLine kind = apply_builder_line(line, state.build_key, run, progress);
        if (kind == BuilderLine::not_event) {
            log_output_line(line);
            continue;
        }
        if (kind == BuilderLine::checked) {
            continue;
        }
        presentation.refresh_progress_window();
        if (state.windows_suppressed) {
            if (auto console_line = console_progress_line(kind, seconds_since(start), progress, run)) {
                write_result_line(*console_line);
            }
        }
    }
}

// Ends the builder with everything it started and waits until its end has been seen.
ExitCode cancel(Presentation& presentation, BuilderProcess& builder) {
    if (!builder.job.empty()) {
        builder.job.terminate(1);
    } else {
        builder.process.terminate(1);
    }
    std::vector<std::string> discarded;
    std::int32_t exit_code = 0;
    while (poll_builder(builder, discarded, exit_code)) {
        discarded.clear();
        presentation.pump_messages(kPollWaitMs);
    }
    write_result_line("cancelled\n");
    return ExitCode::cancelled;
}

ExitCode finish(const LauncherState& state, BuilderMode mode, const BuilderRunState& run, Clock::time_point start) {
    if (run.exit_code == 0) {
        if (mode == BuilderMode::check_package && run.package_verified) {
            return ExitCode::success;
        }
        if (mode == BuilderMode::build && !find_ready_build(state).empty()) {
            write_result_line("ready in %.1f s\n", seconds_since(start));
            return ExitCode::success;
        }
    }
    report_error(builder_failure_report(run, mode));
    return ExitCode::builder_failed;
}

}  // namespace

bool poll_builder(BuilderProcess& builder, std::vector<std::string>& lines, std::int32_t& exit_code) {
    builder.job.raise_members_qos(builder.processes_seen);
    // Lines completed after the builder was seen to end keep their carriage returns.
    const bool seen_ended = builder.late_output_deadline.has_value();
    const bool pipe_open = builder.output_pipe.read_available(builder.pending_output, kReadPerPoll);
    split_lines(builder, lines, seen_ended ? CarriageReturns::keep : CarriageReturns::remove);
    if (!seen_ended) {
        if (!builder.process.has_ended()) {
            return true;
        }
        builder.late_output_deadline = Clock::now() + kLateOutputWait;
    }
    if (pipe_open && Clock::now() < *builder.late_output_deadline) {
        return true;
    }
    // The pipe has reached its end, or the leftovers had their time: end them, and with them
    // their hold on the pipe, then take what they wrote last.
    builder.job.close();
    builder.output_pipe.read_to_end(builder.pending_output, kDrainLimit, kReadPerPoll);
    split_lines(builder, lines, CarriageReturns::keep);
    if (!builder.process.exit_code(exit_code)) {
        exit_code = 1;
    }
    builder.process.close();
    builder.output_pipe.close();
    builder.late_output_deadline.reset();
    return false;
}

ExitCode run_builder(const LauncherState& state, Presentation& presentation, BuilderMode mode) {
    const std::filesystem::path node = state.install_path / "toolchain" / "node" / executable_file_name("node");
    const std::filesystem::path script = state.install_path / "builder" / "tools" / "player-build.js";
    // Any kind of entry counts; an error while asking counts as missing.
    if (!entry_exists(query_entry(node)) || !entry_exists(query_entry(script))) {
        report_error(kIncompletePackage);
        return ExitCode::builder_not_started;
    }
    const ProcessCommand command = builder_command(state, mode, node, script);
    env_remove("NODE_OPTIONS");
    env_remove("NODE_PATH");

    const CancelSignalWatch signals;
    JobStart start = start_in_job(command);
    if (start.result == JobStartResult::pipe_failed) {
        report_error("Could not start the game builder (pipe).");
        return ExitCode::builder_not_started;
    }
    if (start.result != JobStartResult::started) {
        report_error("Could not start the game builder (" + path_to_utf8(node) + ").");
        return ExitCode::builder_not_started;
    }
    if (!start.joined_job) {
        log_line("[launcher] builder job unavailable; setting HighQoS on Node only\n");
    }
    if (!start.high_qos_set) {
        log_line("[launcher] could not set HighQoS on Node (error %lu)\n", start.high_qos_error);
    }
    BuilderProcess builder;
    builder.process = std::move(start.process);
    builder.job = std::move(start.job);
    builder.output_pipe = std::move(start.output);
    const Clock::time_point start_time = Clock::now();

    BuilderRunState run;
    ProgressState& progress = progress_state();
    for (;;) {
        const Clock::time_point round_end = Clock::now() + kReadingPerRound;
        bool output_paused = false;
        while (!output_paused) {
            std::vector<std::string> lines;
            const bool running = poll_builder(builder, lines, run.exit_code);
            treat_lines(state, presentation, lines, run, start_time);
            if (!running) {
                return finish(state, mode, run, start_time);
            }
            if (Clock::now() >= round_end) {
                break;
            }
            output_paused = !builder.output_pipe.wait_for_output(kOutputPause);
        }
        // While the output keeps coming, the round has already taken its time.
        const bool pumped = presentation.pump_messages(output_paused ? kPollWaitMs : 0);
        if (cancel_signal_received()) {
            progress.cancel_requested = true;
        }
        if (!pumped || progress.cancel_requested) {
            return cancel(presentation, builder);
        }
    }
}

}  // namespace vorn
