// A small program that shows the launcher's real progress window and dialogs for the GUI and
// terminal tests, which drive it from outside (xdotool, tmux) and read what it reports.
//
//   ui_driver progress <report> <commands>  the progress window; runs the lines the test appends
//                                           to <commands>: "fraction F", "ask", "long-intro",
//                                           "refresh", "sync", "quit"
//   ui_driver dialogs <report>              task and details dialogs, one after another
//   ui_driver terminal <report>             the terminal presentation, answered by the test
//   ui_driver defaults <report>             every operation, when nothing can be shown (windows
//                                           suppressed, or no terminal)
//
// Every report line is flushed at once; the test waits for the lines it needs, with a timeout.
#include "core/output.h"
#include "platform/environment.h"
#include "platform/native_ui.h"
#include "platform/text.h"
#include "ui/choice_layout.h"
#include "ui/fit_scale.h"
#include "ui/native_presentation.h"
#include "ui/presentation.h"
#include "ui/progress_layout.h"
#include "ui/progress_state.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vorn {
namespace {

class Report {
public:
    // Binary, so that lines end in LF alone on Windows too.
    explicit Report(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    ~Report() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    void line(const std::string& text) {
        if (file_ != nullptr) {
            std::fprintf(file_, "%s\n", text.c_str());
            std::fflush(file_);
        }
    }

private:
    std::FILE* file_;
};

std::string rect_text(const ScreenRect& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height);
}

std::string point_text(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// Where a client point of a window with this frame lies on the screen, for the test's clicks.
struct FrameGeometry {
    int border = 0;
    int caption = 0;
};

FrameGeometry frame_geometry(PixelSize frame) { return {frame.width / 2, frame.height - frame.width}; }

// A control's rectangle on the screen, from the window's rectangle and frame.
ScreenRect on_screen(const ScreenRect& window, PixelSize frame, const ScreenRect& control) {
    const FrameGeometry geometry = frame_geometry(frame);
    return {window.x + geometry.border + control.x, window.y + geometry.border + geometry.caption + control.y,
            control.width, control.height};
}

ScreenRect cancel_rect(const NativePresentation& presentation) {
    return presentation.progress_window().layout.controls[cancel_button];
}

std::vector<std::string> new_command_lines(const std::string& path, std::size_t& done) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; std::getline(file, line); ++i) {
        if (i >= done) {
            lines.push_back(line);
            ++done;
        }
    }
    return lines;
}

// The driver's windows are suppressed as the launcher's are, by VORN_HIDDENWINDOW.
bool windows_suppressed() { return env_present("VORN_HIDDENWINDOW"); }

// The progress window is there to be measured, so this mode makes the native presentation itself.
int run_progress(Report& report, const std::string& commands) {
    std::unique_ptr<NativeUi> native = windows_suppressed() ? nullptr : create_native_ui();
    if (native == nullptr) {
        report.line("no window");
        return 1;
    }
    NativePresentation presentation(std::move(native));
    ProgressState& state = progress_state();
    presentation.open_progress_window(WindowWording::preparing);
    presentation.refresh_progress_window();
    NativeUi& ui = presentation.native_ui();
    const NativeProgressWindow* window = presentation.progress_window().native.get();
    if (window == nullptr) {
        report.line("no window");
        return 1;
    }
    const ScreenRect rect = window->rect();
    const ScreenRect work = ui.work_area(window->nearest_monitor());
    const PixelSize frame = ui.progress_frame(window->dpi());
    const ProgressMetrics metrics = progress_metrics(work, frame, window->dpi());
    report.line("window " + rect_text(rect));
    report.line("work " + rect_text(work));
    report.line("scale " + std::to_string(metrics.scale));
    report.line("frame " + std::to_string(frame.width) + " " + std::to_string(frame.height));
    const ScreenRect cancel = on_screen(rect, frame, cancel_rect(presentation));
    report.line("cancel " + point_text(cancel.x + cancel.width / 2, cancel.y + cancel.height / 2));
    report.line("bar " + rect_text(on_screen(rect, frame, presentation.progress_window().layout.controls[bar])));
    const FrameGeometry geometry = frame_geometry(frame);
    report.line("close " + point_text(rect.x + rect.width - geometry.border - geometry.caption / 2,
                                      rect.y + geometry.border + geometry.caption / 2));
    report.line("texts " + state.title + " | " + state.label);

    std::size_t done = 0;
    int cancels = 0;
    int syncs = 0;
    bool sync_asked = false;
    // A drag and the system menu run loops of their own; the window's place and state are
    // reported once they are over, for the test to wait on.
    ScreenRect reported_rect = rect;
    bool reported_minimized = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!presentation.pump_messages(50)) {
            report.line("quit message");
            break;
        }
        if (state.cancel_requested) {
            // The test resets the flag between inputs so that each one is seen on its own.
            state.cancel_requested = false;
            report.line("cancel " + std::to_string(++cancels) +
                        (presentation.progress_window().native != nullptr ? " open" : ""));
        }
        if (const NativeProgressWindow* shown = presentation.progress_window().native.get(); shown != nullptr) {
            if (shown->rect() != reported_rect) {
                reported_rect = shown->rect();
                report.line("at " + rect_text(reported_rect));
            }
            if (shown->minimized() && !reported_minimized) {
                reported_minimized = true;
                report.line("minimized");
            }
        }
        if (sync_asked) {
            // A whole pass has run since the test asked: the input it sent before has been
            // handled, and a cancel it caused reported above.
            sync_asked = false;
            report.line("synced " + std::to_string(++syncs));
        }
        for (const std::string& command : new_command_lines(commands, done)) {
            std::istringstream words(command);
            std::string verb;
            words >> verb;
            if (verb == "fraction") {
                words >> state.fraction;
                state.label = "Building the game";
                state.time_left = "About 1 minute left";
                presentation.refresh_progress_window();
                report.line("fraction " + std::to_string(state.fraction));
            } else if (verb == "long-intro") {
                state.intro.clear();
                for (int i = 0; i < 12; ++i) {
                    state.intro += "A paragraph long enough to need many more lines than the window has room for. ";
                }
                presentation.refresh_progress_window();
                const ScreenRect grown = presentation.progress_window().native->rect();
                reported_rect = grown;
                report.line("grown " + rect_text(grown));
                report.line("grown-cancel " + rect_text(on_screen(grown, frame, cancel_rect(presentation))));
            } else if (verb == "ask") {
                report.line("asking over-window");
                const int answer =
                    presentation.ask_choice(std::nullopt, "A question over the progress window.", {"Yes", "No"}, 1);
                report.line("answer over-window " + std::to_string(answer));
            } else if (verb == "sync") {
                sync_asked = true;
            } else if (verb == "refresh") {
                const NativeProgressWindow& shown = *presentation.progress_window().native;
                const ScreenRect before = shown.rect();
                state.label = "Refreshed";
                presentation.refresh_progress_window();
                report.line(std::string("refreshed") + (shown.minimized() ? " minimized" : " shown") +
                            (shown.rect() == before ? " in place" : " moved"));
            } else if (verb == "quit") {
                presentation.close_progress_window();
                report.line("closed");
                return 0;
            }
        }
    }
    presentation.close_progress_window();
    report.line("timed out");
    return 1;
}

std::string long_text() {
    std::string text = "The builder failed. Its last lines:\n";
    for (int i = 1; i <= 300; ++i) {
        text += "builder log line " + std::to_string(i) + ": compiling part " + std::to_string(i * 7) + "\n";
    }
    return text;
}

// `measurer`, when there are windows, tells which dialog the question will show.
void ask(Report& report, Presentation& presentation, NativeUi* measurer, const std::string& name,
         const std::optional<std::string>& heading, const std::string& text, const std::vector<std::string>& buttons,
         int default_choice) {
    if (measurer != nullptr) {
        // The presentation ask_choice picks from the text as the system measures it.
        const unsigned dpi = measurer->system_dpi();
        const ChoiceMetrics metrics = choice_metrics(measurer->work_area(measurer->monitor_under_cursor()), dpi);
        const bool details =
            needs_details_dialog(measurer->measure_message_text(text, metrics.text_width, dpi), metrics);
        report.line("presentation " + name + (details ? " details" : " task"));
    }
    report.line("asking " + name);
    const int answer = presentation.ask_choice(heading, text, buttons, default_choice);
    report.line("answer " + name + " " + std::to_string(answer));
}

int run_dialogs(Report& report, Presentation& presentation) {
    const std::unique_ptr<NativeUi> measurer = windows_suppressed() ? nullptr : create_native_ui();
    if (NativeUi* ui = measurer.get(); ui != nullptr) {
        // Where the details dialog's buttons A, B and C are expected, for the clicks.
        const ScreenRect work = ui->work_area(ui->monitor_under_cursor());
        const ChoiceMetrics choice = choice_metrics(work, 96);
        const DetailsMetrics details = details_metrics(work, 96, choice.scale);
        const PixelSize frame = ui->progress_frame(96);
        const FrameGeometry geometry = frame_geometry(frame);
        const int left = work.x + (work.width - details.client.width - frame.width) / 2 + geometry.border;
        const int top =
            work.y + (work.height - details.client.height - frame.height) / 2 + geometry.border + geometry.caption;
        const DetailsLayout layout = details_dialog_layout(details.client, details.scale, {1, 1, 1});
        std::string line = "details-buttons";
        for (const ScreenRect& b : layout.buttons) {
            line += ' ';
            line += point_text(left + b.x + b.width / 2, top + b.y + b.height / 2);
        }
        report.line(line);
    }
    const std::vector<std::string> abc = {"A", "B", "C"};
    ask(report, presentation, measurer.get(), "task-heading", "The disc image could not be read",
        "The file may be damaged or still downloading. Choose another file, or search again.",
        {"Search again", "Browse...", "Quit"}, 2);
    ask(report, presentation, measurer.get(), "task-enter", std::nullopt, "The new version could not be prepared.", abc,
        2);
    const std::vector<std::string> not_found_buttons = {"Search again", "Browse...", "Quit"};
    ask(report, presentation, measurer.get(), "not-found-escape", std::nullopt,
        "Your copy of Ornath Warden was not found.", not_found_buttons, 2);
    ask(report, presentation, measurer.get(), "details-enter", std::nullopt, long_text(), abc, 1);
    ask(report, presentation, measurer.get(), "details-escape", std::nullopt, long_text(), abc, 1);
    ask(report, presentation, measurer.get(), "details-left", std::nullopt, long_text(), abc, 1);
    ask(report, presentation, measurer.get(), "details-right", std::nullopt, long_text(), abc, 1);
    std::string unbreakable = "C:\\";
    unbreakable.append(400, 'x').append(".iso");
    ask(report, presentation, measurer.get(), "unbreakable", std::nullopt, unbreakable, {"OK"}, 0);
    ask(report, presentation, measurer.get(), "empty-no-buttons", std::nullopt, "", {}, 4);
    ask(report, presentation, measurer.get(), "huge-no-buttons", std::nullopt, long_text(), {}, 3);

    // report_error's own dialog, as the launcher installs it.
    const ErrorDialogOn error_dialog(presentation);
    report.line("asking error");
    report_error("The disc image could not be read.");
    report.line("answer error returned");

    const auto browse = [&](const char* name) {
        report.line(std::string("asking ") + name);
        report.line(std::string("answer ") + name + " [" + presentation.choose_disc_image({}) + "]");
    };
    browse("browse-cancel");
    browse("browse-pick");
    // While this question is up the test takes the Downloads folder away; the picker after it
    // opens in the home.
    ask(report, presentation, measurer.get(), "not-found-close", std::nullopt,
        "Your copy of Ornath Warden was not found.", not_found_buttons, 2);
    browse("browse-home");
    report.line("done");
    return 0;
}

int run_terminal(Report& report, Presentation& presentation) {
    ProgressState& state = progress_state();
    const OutputSwitchesOn log_on({.log_enabled = true, .windows_suppressed = windows_suppressed()});
    presentation.open_progress_window(WindowWording::preparing);
    for (const double fraction : {-1.0, 0.25, 0.4567, 1.0}) {
        state.fraction = fraction;
        state.label = "Step at " + std::to_string(fraction);
        presentation.refresh_progress_window();
        presentation.pump_messages(100);
        if (fraction == 0.25) {
            // Lines written between two draws, on either stream, as the launcher's are.
            log_line("[main] disc found: %s\n", "/games/disc.iso");
            write_console_lines(stdout, "A line on standard output\n");
        }
    }
    report.line("drawn");
    const auto pump_until_cancelled = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!state.cancel_requested && std::chrono::steady_clock::now() < deadline) {
            presentation.pump_messages(50);
        }
        report.line(std::string("cancel_requested ") + (state.cancel_requested ? "1" : "0"));
    };
    pump_until_cancelled();
    // A question while the block is shown, as the preparation asks them, answered by Ctrl+C: that
    // answers it and cancels nothing, and a Ctrl+C while the work goes on after it cancels again.
    // (The flag is reset so that the next Ctrl+C is seen on its own.)
    state.cancel_requested = false;
    ask(report, presentation, nullptr, "interrupted", std::nullopt, "Disc image not found.",
        {"Search again", "Browse...", "Quit"}, 2);
    presentation.pump_messages(0);
    report.line(std::string("after the answer cancel_requested ") + (state.cancel_requested ? "1" : "0"));
    pump_until_cancelled();
    presentation.close_progress_window();
    report.line("closed");
    ask(report, presentation, nullptr, "answer", std::nullopt, "Disc image not found.",
        {"Search again", "Browse...", "Quit"}, 2);
    ask(report, presentation, nullptr, "enter", std::nullopt, "Disc image not found.",
        {"Search again", "Browse...", "Quit"}, 2);
    ask(report, presentation, nullptr, "end-of-input", std::nullopt, "Disc image not found.",
        {"Search again", "Browse...", "Quit"}, 2);
    report.line("done");
    return 0;
}

int run_defaults(Report& report, Presentation& presentation) {
    const auto start = std::chrono::steady_clock::now();
    presentation.open_progress_window(WindowWording::preparing);
    presentation.refresh_progress_window();
    const auto* native = dynamic_cast<const NativePresentation*>(&presentation);
    report.line(std::string("window ") +
                (native != nullptr && native->progress_window().native != nullptr ? "1" : "0"));
    report.line("error " + std::to_string(presentation.ask_choice(std::nullopt, "An error", {"Quit"}, 0)));
    report.line("previous " +
                std::to_string(presentation.ask_choice(std::nullopt, "The new version could not be prepared.",
                                                       {"Play the previous version", "Quit"}, 1)));
    report.line("not-found " + std::to_string(presentation.ask_choice(std::nullopt, "Disc image not found.",
                                                                      {"Search again", "Browse...", "Quit"}, 2)));
    const ErrorDialogOn error_dialog(presentation);
    report_error("The disc image could not be read.");  // its dialog cannot be shown either
    report.line("browse [" + presentation.choose_disc_image({}) + "]");
    presentation.close_progress_window();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    report.line("elapsed_ms " + std::to_string(elapsed.count()));
    return 0;
}

}  // namespace
}  // namespace vorn

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ui_driver progress|dialogs|terminal|defaults <report> [<commands>]\n");
        return 2;
    }
    const vorn::OutputSwitchesOn output_switches({.windows_suppressed = vorn::windows_suppressed()});
    const std::string mode = argv[1];
    vorn::Report report(argv[2]);
    if (mode == "progress" && argc >= 4) {
        return vorn::run_progress(report, argv[3]);
    }
    // The presentation the launcher would choose here.
    const std::unique_ptr<vorn::Presentation> presentation =
        vorn::Presentation::create(vorn::windows_suppressed() ? vorn::Windows::suppressed : vorn::Windows::allowed);
    if (mode == "dialogs") {
        return vorn::run_dialogs(report, *presentation);
    }
    if (mode == "terminal") {
        return vorn::run_terminal(report, *presentation);
    }
    if (mode == "defaults") {
        return vorn::run_defaults(report, *presentation);
    }
    std::fprintf(stderr, "ui_driver: unknown mode %s\n", mode.c_str());
    return 2;
}
