/*
 * Stands in for the platform layer in tests: results are read from plain fields a test sets
 * beforehand, and the calls that change or show something are written to fields it reads
 * afterwards. The progress window keeps nearly all its state in a log owned by the user interface
 * object, so the record can still be read once the window is gone. Handles are addresses of the
 * fake's own members, useful only for comparing and for being non-null. Nothing resets the counts
 * or lists between calls.
 */
#pragma once
// A native user interface that records what it is asked to do, with text measured as fixed
// line heights, for the steps written against NativeUi.
#include "platform/native_ui.h"

#include <string>
#include <vector>

namespace vorn::test {

struct FakeWindowLog {
    int font_rebuilds = 0;
    int moves = 0;
    int control_moves = 0;
    ScreenRect rect{0, 0, 1, 1};
    bool minimized = false;
    unsigned dpi = 96;
    std::array<ScreenRect, 6> controls{};
    std::vector<std::string> texts;
    bool marquee = false;
    int marquee_switches = 0;
    unsigned position = 0;
    bool shown = false;
    bool destroyed = false;
    ProgressWindowEvents events;
};

class FakeProgressWindow final : public NativeProgressWindow {
public:
    // Holds a reference, so the log, and the FakeNativeUi that contains it, must outlive the
    // window.
    explicit FakeProgressWindow(FakeWindowLog& log) : log_(log) {}
    ~FakeProgressWindow() override { log_.destroyed = true; }
    // The window and its nearest monitor share this one address; work_area ignores which monitor
    // it is given, so the sharing does no harm there.
    [[nodiscard]] WindowRef handle() const override { return &log_; }
    [[nodiscard]] MonitorRef nearest_monitor() const override { return &log_; }
    [[nodiscard]] unsigned dpi() const override { return log_.dpi; }
    [[nodiscard]] ScreenRect rect() const override { return log_.rect; }
    [[nodiscard]] bool minimized() const override { return log_.minimized; }
    void replace_fonts(int, int body_height) override {
        ++log_.font_rebuilds;
        body_height_ = body_height;
    }
    // Every line is as high as the body font plus 5; a text wraps every 40 characters.
    int measure_text_height(std::string_view text, ProgressFont, int) override {
        // The division rounds up: with a body height of 15, 40 characters give one line of 20 and
        // 41 give two, 40 in all. Empty text has height 0. Length is counted in bytes, and the
        // width and font passed in change nothing. Until replace_fonts has run, a line is only 5
        // high.
        return static_cast<int>((text.size() + 39) / 40) * (body_height_ + 5);
    }
    PixelSize measure_cancel_label() override { return {41, 19}; }
    void set_texts(std::string_view title, std::string_view intro, std::string_view label,
                   std::string_view time_left) override {
        log_.texts = {std::string(title), std::string(intro), std::string(label), std::string(time_left)};
    }
    void move(const ScreenRect& rect) override {
        ++log_.moves;
        log_.rect = rect;
    }
    void move_controls(const std::array<ScreenRect, 6>& rects) override {
        ++log_.control_moves;
        log_.controls = rects;
    }
    void set_marquee(bool on) override {
        // Counts every call, also one that repeats the current value, so a test can detect
        // needless switches.
        ++log_.marquee_switches;
        log_.marquee = on;
    }
    void set_bar_position(unsigned position) override { log_.position = position; }
    void show() override { log_.shown = true; }

private:
    FakeWindowLog& log_;
    int body_height_ = 0;
};

struct FakeNativeUi final : NativeUi {
    FakeWindowLog window;
    bool window_fails = false;
    bool hidden_owner_fails = false;
    ScreenRect work{0, 0, 1366, 728};
    PixelSize frame{16, 39};
    PixelSize measured_text{300, 40};
    // 100 is the id choice_button_id gives the first button, so by default a dialog is answered
    // with choice 0.
    int task_answer = 100;
    int details_answer = 100;
    unsigned owner_dpi = 96;

    int windows_created = 0;
    int pumps = 0;
    std::vector<std::pair<int, int>> hidden_owners_created;
    std::vector<WindowRef> destroyed;
    std::vector<TaskDialogRequest> task_dialogs;
    std::vector<DetailsDialogRequest> details_dialogs;
    std::vector<FileDialogRequest> file_dialogs;
    std::vector<std::pair<WindowRef, std::string>> message_boxes;
    std::vector<unsigned> measured_at_dpi;

    std::unique_ptr<NativeProgressWindow> create_progress_window(ProgressWindowEvents events) override {
        // Counted before the failure check, so a failed attempt shows up too; its events are
        // dropped.
        ++windows_created;
        if (window_fails) {
            return nullptr;
        }
        window.events = std::move(events);
        // Each window made here writes to the same log: a second one adds to the first one's
        // counts, and destroyed stays true once set.
        return std::make_unique<FakeProgressWindow>(window);
    }
    PixelSize progress_frame(unsigned) override { return frame; }
    MonitorRef monitor_under_cursor() override { return &work; }
    MonitorRef monitor_of_window(WindowRef) override { return &work; }
    ScreenRect work_area(MonitorRef) override { return work; }
    unsigned window_dpi(WindowRef) override { return owner_dpi; }
    unsigned system_dpi() override { return 96; }
    int dialog_base_unit_width() override { return 8; }
    bool pump_messages(unsigned, WindowRef) override {
        ++pumps;
        return true;
    }
    WindowRef create_hidden_owner(int x, int y) override {
        hidden_owners_created.emplace_back(x, y);
        // The position is recorded even when creation fails. Successful calls all return the same
        // handle, so two owners cannot be told apart in destroyed.
        return hidden_owner_fails ? nullptr : &hidden_owners_created;
    }
    void destroy_window(WindowRef window_ref) override { destroyed.push_back(window_ref); }
    PixelSize measure_message_text(std::string_view, int, unsigned dpi) override {
        measured_at_dpi.push_back(dpi);
        return measured_text;
    }
    int show_task_dialog(const TaskDialogRequest& request) override {
        task_dialogs.push_back(request);
        return task_answer;
    }
    int show_details_dialog(const DetailsDialogRequest& request) override {
        details_dialogs.push_back(request);
        return details_answer;
    }
    void show_message_box(WindowRef owner, std::string_view text) override {
        message_boxes.emplace_back(owner, std::string(text));
    }
    std::optional<std::string> open_file_dialog(const FileDialogRequest& request) override {
        file_dialogs.push_back(request);
        // The request is kept, but no path is ever returned.
        return std::nullopt;
    }
};

}  // namespace vorn::test
