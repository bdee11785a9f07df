// The presentation on the terminal the launcher was started from: the progress window as a block
// of lines at the bottom, Ctrl+C as its Cancel button, and the questions as numbered answers.
#include "core/output.h"
#include "ui/presentation.h"
#include "ui/progress_state.h"
#include "ui/terminal_choice.h"
#include "ui/terminal_progress.h"

#include <chrono>
#include <optional>
#include <thread>

namespace vorn {
namespace {

class TerminalPresentation final : public Presentation {
public:
    explicit TerminalPresentation(std::unique_ptr<TerminalUi> terminal)
        : terminal_(std::move(terminal)), answerable_(terminal_->can_read()) {}
    TerminalPresentation(const TerminalPresentation&) = delete;
    TerminalPresentation& operator=(const TerminalPresentation&) = delete;
    // The console overlay refers to this presentation: it goes first.
    ~TerminalPresentation() override { close_progress_window(); }

    void refresh_progress_window() override {
        if (progress_open_) {
            progress_.draw(*terminal_, progress_state());
        }
    }

    bool pump_messages(unsigned wait_ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        if (!progress_open_) {
            return true;
        }
        ProgressState& state = progress_state();
        if (terminal_->take_interrupt()) {
            state.cancel_requested = true;  // Ctrl+C is the Cancel button
        }
        if (state.fraction < 0) {
            progress_.advance();
            progress_.draw(*terminal_, state);
        }
        return true;
    }

    void close_progress_window() override {
        if (!progress_open_) {
            return;
        }
        progress_open_ = false;
        set_console_overlay({});
        // Gone like the window: the lines written meanwhile, the ready line among them, end the
        // screen, and no Cancel hint stays behind for the game's run.
        progress_.take_away(*terminal_);
        terminal_->catch_interrupts(false);
    }

    int ask_choice(const std::optional<std::string>& heading, const std::string& text,
                   const std::vector<std::string>& buttons, int default_choice) override {
        if (!answerable_) {
            write_unasked_question(heading, text);
            return default_choice;
        }
        progress_.forget();  // the question goes below the progress block
        return ask_choice_on_terminal(*terminal_, heading, text, buttons, default_choice);
    }

    void show_error_dialog(const std::string& message) override {
        if (answerable_) {
            progress_.forget();
            ask_choice_on_terminal(*terminal_, std::nullopt, message, {"Quit"}, 0);
        }
    }

    std::string choose_disc_image(const std::filesystem::path& start_folder) override {
        if (!answerable_) {
            return {};
        }
        progress_.forget();
        return choose_disc_image_on_terminal(*terminal_, start_folder);
    }

protected:
    void show_progress_window() override {
        if (progress_open_) {
            return;
        }
        progress_open_ = true;
        terminal_->catch_interrupts(true);
        progress_.draw(*terminal_, progress_state());
        // Every line written for people while the block is open goes above it.
        set_console_overlay(
            {[this] { progress_.take_away(*terminal_); }, [this] { progress_.draw(*terminal_, progress_state()); }});
    }

private:
    std::unique_ptr<TerminalUi> terminal_;
    bool answerable_;  // standard input is a terminal too
    bool progress_open_ = false;
    TerminalProgress progress_;
};

}  // namespace

std::unique_ptr<Presentation> Presentation::create_terminal(std::unique_ptr<TerminalUi> terminal) {
    return std::make_unique<TerminalPresentation>(std::move(terminal));
}

}  // namespace vorn
