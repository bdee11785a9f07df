#pragma once
// The operating system's own windows and dialogs, where it has them (Windows). The user
// interface decides sizes, places and answers; this side only measures, creates and shows.
// Elsewhere create_native_ui() gives none and the user interface uses the terminal instead.
#include "platform/screen_geometry.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The caption of every window and dialog of the launcher.
inline constexpr std::string_view kCaption = "VORN-Cairn2";

// A dialog's button at index i answers with the command ID kFirstButtonId + i, the first being
// the default; Esc and the close box answer with the system's cancel command, 2.
inline constexpr int kFirstButtonId = 100;

using MonitorRef = void*;  // a monitor; null lets work_area fall back to the primary monitor
using WindowRef = void*;   // a top-level window; null for none

enum class ProgressFont { title, body };

// The progress window of class "vorn-launcher": a heading, a paragraph, the step, a progress bar
// (range 0 to 1000), the time left and a Cancel button, created at 0 x 0 and placed by the caller.
// Destroying the object destroys the window, its controls and its fonts.
class NativeProgressWindow {
public:
    virtual ~NativeProgressWindow() = default;
    [[nodiscard]] virtual WindowRef handle() const = 0;
    [[nodiscard]] virtual MonitorRef nearest_monitor() const = 0;
    [[nodiscard]] virtual unsigned dpi() const = 0;
    [[nodiscard]] virtual ScreenRect rect() const = 0;
    [[nodiscard]] virtual bool minimized() const = 0;

    // Creates both fonts at these character heights, gives them to the controls, and only then
    // deletes the previous pair.
    virtual void replace_fonts(int title_height, int body_height) = 0;
    // The height of `text` word-wrapped to `width` in that font, without & prefixes.
    virtual int measure_text_height(std::string_view text, ProgressFont font, int width) = 0;
    // The extent of the Cancel button's label in the body font.
    virtual PixelSize measure_cancel_label() = 0;

    virtual void set_texts(std::string_view title, std::string_view intro, std::string_view label,
                           std::string_view time_left) = 0;
    // Moves and sizes the window without activating it or changing its Z order.
    virtual void move(const ScreenRect& rect) = 0;
    // The six controls in their order, in client pixels, each redrawn.
    virtual void move_controls(const std::array<ScreenRect, 6>& rects) = 0;
    virtual void set_marquee(bool on) = 0;
    virtual void set_bar_position(unsigned position) = 0;
    virtual void show() = 0;
};

// What the progress window's procedure reports; it changes nothing itself.
struct ProgressWindowEvents {
    std::function<void()> cancel;  // the Cancel button, Esc or the close box
    // DPI, setting or display changes and the end of a move: lay out again on `monitor` at
    // `dpi`, at the suggested rectangle's corner when there is one.
    std::function<void(MonitorRef monitor, unsigned dpi, std::optional<ScreenRect> suggested)> relayout;
};

struct TaskDialogRequest {
    WindowRef owner = nullptr;
    std::string instruction;  // the heading; empty for none
    std::string text;
    std::vector<std::string> buttons;  // see kFirstButtonId
    int width_units = 0;               // the dialog's width in dialog units
};

struct DetailsDialogRequest {
    WindowRef owner = nullptr;
    std::string caption;
    std::u16string text;  // already with CR LF line ends
    std::vector<std::string> buttons;
    PixelSize client;
    // Places the text box and the buttons, given each label's width in the dialog's font.
    std::function<std::pair<ScreenRect, std::vector<ScreenRect>>(const std::vector<int>& label_widths)> place;
};

struct FileDialogRequest {
    WindowRef owner = nullptr;
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;  // (description, patterns)
    std::string initial_folder;                                // UTF-8; empty leaves the folder to the system
    // The rectangle of the file dialog when it first activates, from the work area it is
    // centred on, its DPI and the size the system gave it.
    std::function<ScreenRect(const ScreenRect& work, unsigned dpi, PixelSize current)> place;
};

class NativeUi {
public:
    virtual ~NativeUi() = default;

    // Null when the window or its controls cannot be created.
    virtual std::unique_ptr<NativeProgressWindow> create_progress_window(ProgressWindowEvents events) = 0;
    // What the progress window's border and caption add to its client area at `dpi`.
    virtual PixelSize progress_frame(unsigned dpi) = 0;

    virtual MonitorRef monitor_under_cursor() = 0;
    virtual MonitorRef monitor_of_window(WindowRef window) = 0;
    // The monitor's area without task bars; the primary one's when it cannot be queried.
    virtual ScreenRect work_area(MonitorRef monitor) = 0;
    virtual unsigned window_dpi(WindowRef window) = 0;
    virtual unsigned system_dpi() = 0;
    virtual int dialog_base_unit_width() = 0;  // at the system DPI

    // Waits up to wait_ms for input (just sleeps without `window`), then handles every queued
    // message, with the dialog keys of `window`. False when the quit message was taken.
    virtual bool pump_messages(unsigned wait_ms, WindowRef window) = 0;

    // A hidden 1 x 1 pop-up tool window at (x, y) to own a dialog; null on failure.
    virtual WindowRef create_hidden_owner(int x, int y) = 0;
    virtual void destroy_window(WindowRef window) = 0;

    // The text word-wrapped to `width` in the system's message font at `dpi`, without prefixes.
    virtual PixelSize measure_message_text(std::string_view text, int width, unsigned dpi) = 0;
    // Each returns the pressed button's command ID, 2 for Esc or the close box, -1 on failure.
    virtual int show_task_dialog(const TaskDialogRequest& request) = 0;
    virtual int show_details_dialog(const DetailsDialogRequest& request) = 0;
    // The text with the information icon and an OK button, under kCaption.
    virtual void show_message_box(WindowRef owner, std::string_view text) = 0;
    // The chosen file's path as UTF-8, or nothing when cancelled or failed.
    virtual std::optional<std::string> open_file_dialog(const FileDialogRequest& request) = 0;
};

// The system's own user interface, or null where it has none.
std::unique_ptr<NativeUi> create_native_ui();

// The operating system's plain error message box, for failures that happen before anything
// else of the launcher exists. Shows an ASCII text with an error icon and an OK button and waits
// until it is closed. On POSIX there is no such box: the caller's standard-error line is the
// whole report.
void show_error_message_box(const char* caption, const char* text);

}  // namespace vorn
