#include "ui/presentation.h"

#include "core/output.h"
#include "ui/progress_state.h"

#include <chrono>
#include <thread>

namespace vorn {
namespace {

// Windows suppressed, or nothing to show them on: the model is still kept, every question gets
// its default at once, and waiting still waits.
class NoPresentation final : public Presentation {
public:
    explicit NoPresentation(std::unique_ptr<NativeUi> queue) : queue_(std::move(queue)) {}

    void refresh_progress_window() override {}

    bool pump_messages(unsigned wait_ms) override {
        if (queue_ != nullptr) {
            return queue_->pump_messages(wait_ms, nullptr);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        return true;
    }

    void close_progress_window() override {}

    int ask_choice(const std::optional<std::string>& heading, const std::string& text, const std::vector<std::string>&,
                   int default_choice) override {
        write_unasked_question(heading, text);
        return default_choice;
    }

    void show_error_dialog(const std::string&) override {}

    std::string choose_disc_image(const std::filesystem::path&) override { return {}; }

protected:
    void show_progress_window() override {}

private:
    std::unique_ptr<NativeUi> queue_;
};

}  // namespace

PresentationKind choose_presentation(Windows windows, SystemDisplays displays) {
    if (windows == Windows::suppressed) {
        return PresentationKind::none;
    }
    if (displays.native_windows) {
        return PresentationKind::native_windows;
    }
    return displays.terminal_on_stderr ? PresentationKind::terminal : PresentationKind::none;
}

std::unique_ptr<Presentation> Presentation::create(Windows windows) {
    std::unique_ptr<NativeUi> native = create_native_ui();
    std::unique_ptr<TerminalUi> terminal = create_terminal_ui();
    switch (choose_presentation(windows,
                                {.native_windows = native != nullptr, .terminal_on_stderr = terminal != nullptr})) {
        case PresentationKind::native_windows:
            return create_native(std::move(native));
        case PresentationKind::terminal:
            return create_terminal(std::move(terminal));
        case PresentationKind::none:
            break;
    }
    return create_none(std::move(native));
}

std::unique_ptr<Presentation> Presentation::create_none(std::unique_ptr<NativeUi> queue) {
    return std::make_unique<NoPresentation>(std::move(queue));
}

void Presentation::open_progress_window(WindowWording wording) {
    const bool update = wording == WindowWording::updating;
    ProgressState& state = progress_state();
    state.title = update ? "Preparing the update (only this time)" : "Preparing the game (first time only)";
    state.intro = update
                      ? "This version needs the game code rebuilt for your computer. It only happens after an update."
                      : "Your copy of the game is being converted into a program for this computer. This happens "
                        "once; next time the game starts right away.";
    state.label = "Starting...";
    state.fraction = -1.0;
    state.time_left.clear();
    show_progress_window();
}

void write_unasked_question(const std::optional<std::string>& heading, const std::string& text) {
    if (!heading && text.empty()) {
        return;
    }
    std::string message = std::string(kCaption) + ": ";
    if (heading) {
        message += *heading + "\n";
    }
    message += text + "\n";
    write_console_lines(stderr, message);
}

ErrorDialogOn::ErrorDialogOn(Presentation& presentation) {
    set_error_dialog([&presentation](const std::string& message) { presentation.show_error_dialog(message); });
}

ErrorDialogOn::~ErrorDialogOn() { set_error_dialog(nullptr); }

}  // namespace vorn
