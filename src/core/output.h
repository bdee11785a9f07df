#pragma once
// The lines the launcher writes for people and for its callers all go through these functions
// (only the processor check, which runs before anything exists, and the terminal presentation's
// redrawn block write on their own). Standard output carries only what a caller may parse
// (results); notes, error reports and the diagnostic log go to standard error. Each call writes
// whole lines and flushes them, so the order on a shared console is the order of the calls.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace vorn {

struct LauncherState;

// gnu_printf checks the formats against the C99 printf that every build uses (mingw's own on
// Windows); clang knows that family only as printf.
#if defined(__clang__)
#define VORN_PRINTF_FORMAT printf
#else
#define VORN_PRINTF_FORMAT gnu_printf
#endif

// Whether the channels below write log lines at all, and whether report_error may show its
// dialog. The entry sets them from its LauncherState for the length of its run; outside a run the
// log is off and the dialog, once installed, is allowed.
struct OutputSwitches {
    bool log_enabled = false;
    bool windows_suppressed = false;
};
// The switches of a run: its state's log_enabled and windows_suppressed.
OutputSwitches output_switches_of(const LauncherState& state);

// The switches in force for as long as this lives; the ones before it come back after it.
class OutputSwitchesOn {
public:
    explicit OutputSwitchesOn(OutputSwitches switches);
    OutputSwitchesOn(const OutputSwitchesOn&) = delete;
    OutputSwitchesOn& operator=(const OutputSwitchesOn&) = delete;
    ~OutputSwitchesOn();

private:
    OutputSwitches before_;
};

// Writes a printf-style line to standard error when the log is on (VORN_LAUNCHER_LOG), and
// nothing otherwise. The format carries its own line feed.
[[gnu::format(VORN_PRINTF_FORMAT, 1, 2)]] void log_line(const char* format, ...);
// Writes one line of a child's output (a builder's), byte for byte, and a line feed after it to
// standard error when the log is on.
void log_output_line(std::string_view line);

// "VORN-Cairn2: <text>" and a line feed on standard error: what the launcher tells the player
// along the way, outside any dialog.
void write_note(const std::string& text);

// "VORN-Cairn2: out of memory" on standard error, written without allocating.
void write_out_of_memory_note();

// Writes a printf-style result to standard output: the ready line, the version line, the help
// text, the builder's progress on the console. The format carries its own line feeds.
[[gnu::format(VORN_PRINTF_FORMAT, 1, 2)]] void write_result_line(const char* format, ...);
// The same for a text built elsewhere, written byte for byte.
void write_result_line(std::string_view text);

// The one way a failure reaches the player: the message as a note on standard error, then,
// unless windows are suppressed, in a dialog with a single "Quit" button.
void report_error(const std::string& message);

// The dialog that report_error shows; installed by the entry once the user interface exists.
using ErrorDialog = std::function<void(const std::string& message)>;
void set_error_dialog(ErrorDialog dialog);

// Writes whole lines for people to standard output or standard error and flushes them: what
// every function above writes through.
void write_console_lines(std::FILE* stream, std::string_view lines);

// What a terminal shows below everything else and redraws in place, such as the progress block.
// Every line the channels above write is written with it taken away first and put back after,
// so that the line stays on the screen above it.
struct ConsoleOverlay {
    std::function<void()> take_away;
    std::function<void()> put_back;
};
// Installed while the overlay is on the screen; an empty one when it is gone.
void set_console_overlay(ConsoleOverlay overlay);

}  // namespace vorn
