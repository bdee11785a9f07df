#include "core/output.h"

#include "core/launcher_state.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

namespace vorn {
namespace {

OutputSwitches g_switches;
ErrorDialog g_error_dialog;
ConsoleOverlay g_overlay;

// The overlay off the screen for as long as it lives.
class OverlayAside {
public:
    OverlayAside() {
        if (g_overlay.take_away != nullptr) {
            g_overlay.take_away();
        }
    }
    OverlayAside(const OverlayAside&) = delete;
    OverlayAside& operator=(const OverlayAside&) = delete;
    ~OverlayAside() {
        if (g_overlay.put_back != nullptr) {
            g_overlay.put_back();
        }
    }
};

void write_formatted(std::FILE* stream, const char* format, va_list arguments) {
    const OverlayAside aside;
    std::vfprintf(stream, format, arguments);
    std::fflush(stream);
}

}  // namespace

OutputSwitches output_switches_of(const LauncherState& state) {
    return {.log_enabled = state.log_enabled, .windows_suppressed = state.windows_suppressed};
}

OutputSwitchesOn::OutputSwitchesOn(OutputSwitches switches) : before_(std::exchange(g_switches, switches)) {}

OutputSwitchesOn::~OutputSwitchesOn() { g_switches = before_; }

void log_line(const char* format, ...) {
    if (!g_switches.log_enabled) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    write_formatted(stderr, format, arguments);
    va_end(arguments);
}

void log_output_line(std::string_view line) {
    if (!g_switches.log_enabled) {
        return;
    }
    std::string text(line);
    text += '\n';
    write_console_lines(stderr, text);
}

void write_note(const std::string& text) { write_console_lines(stderr, "VORN-Cairn2: " + text + "\n"); }

void write_out_of_memory_note() {
    std::fputs("VORN-Cairn2: out of memory\n", stderr);
    std::fflush(stderr);
}

void write_result_line(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    write_formatted(stdout, format, arguments);
    va_end(arguments);
}

void write_result_line(std::string_view text) { write_console_lines(stdout, text); }

void report_error(const std::string& message) {
    write_note(message);
    if (g_switches.windows_suppressed || g_error_dialog == nullptr) {
        return;
    }
    g_error_dialog(message);
}

void set_error_dialog(ErrorDialog dialog) { g_error_dialog = std::move(dialog); }

void write_console_lines(std::FILE* stream, std::string_view lines) {
    const OverlayAside aside;
    std::fwrite(lines.data(), 1, lines.size(), stream);
    std::fflush(stream);
}

void set_console_overlay(ConsoleOverlay overlay) { g_overlay = std::move(overlay); }

}  // namespace vorn
