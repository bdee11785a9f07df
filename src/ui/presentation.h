#pragma once
// How the launcher shows its progress and puts its questions: in the system's own windows, on
// the terminal it was started from, or nowhere. The entry chooses once and hands the one
// presentation to everything that shows something; the model it shows is progress_state().
#include "platform/native_ui.h"
#include "platform/terminal_ui.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

enum class PresentationKind { native_windows, terminal, none };

// Whether this run may show windows and dialogs at all: not when they are suppressed.
enum class Windows { allowed, suppressed };

// What a system offers to show a presentation on.
struct SystemDisplays {
    bool native_windows = false;      // the system's own windows
    bool terminal_on_stderr = false;  // standard error is a terminal
};

// Nothing with windows suppressed; otherwise the system's windows where it has them, else the
// terminal on standard error, else nothing.
PresentationKind choose_presentation(Windows windows, SystemDisplays displays);

// How the progress window words the preparation: as the first one, or as one after an update.
enum class WindowWording { preparing, updating };

class Presentation {
public:
    // The presentation choose_presentation picks on this system.
    static std::unique_ptr<Presentation> create(Windows windows);
    static std::unique_ptr<Presentation> create_native(std::unique_ptr<NativeUi> ui);
    static std::unique_ptr<Presentation> create_terminal(std::unique_ptr<TerminalUi> terminal);
    // Shows nothing. Where the system has a message queue (`queue`, may be null), waiting still
    // handles the thread's messages.
    static std::unique_ptr<Presentation> create_none(std::unique_ptr<NativeUi> queue = nullptr);

    Presentation() = default;
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;
    virtual ~Presentation() = default;

    // Sets the model's texts in `wording`, resets the fraction to indeterminate, and shows the
    // progress window unless it is shown.
    void open_progress_window(WindowWording wording);

    // Shows the model's current texts and fraction; does nothing without a window.
    virtual void refresh_progress_window() = 0;

    // Waits up to `wait_ms` milliseconds for input, then handles every queued window message.
    // Returns false when the quit message was taken from the queue, true otherwise. Callers stop
    // their work when it returns false or when progress_state().cancel_requested is set.
    virtual bool pump_messages(unsigned wait_ms) = 0;

    // Takes the window away; does nothing without one.
    virtual void close_progress_window() = 0;

    // Shows `text`, under `heading` when there is one, with one button per label (the first is
    // the default button) and returns the 0-based index of the pressed button. Returns
    // `default_choice` when the question is dismissed without a button (Esc, close box, end of
    // input) and when it cannot be put; then its text goes to standard error.
    virtual int ask_choice(const std::optional<std::string>& heading, const std::string& text,
                           const std::vector<std::string>& buttons, int default_choice) = 0;

    // report_error's dialog: the message alone under the caption, with a single "Quit" button.
    // Where it cannot be shown, the message is not written again: report_error has written it.
    virtual void show_error_dialog(const std::string& message) = 0;

    // Lets the player pick a disc image file; returns its path as UTF-8, or "" when cancelled. A
    // relative path typed on a terminal is read from `start_folder`, as the shell it was typed in
    // would read it.
    virtual std::string choose_disc_image(const std::filesystem::path& start_folder) = 0;

protected:
    // Shows progress_state() in the progress window, unless that is shown already.
    virtual void show_progress_window() = 0;
};

// Where a question cannot be put to the player, its text still reaches standard error, as
// report_error's messages do, so that no question ends the launcher silently.
void write_unasked_question(const std::optional<std::string>& heading, const std::string& text);

// report_error shows its dialog on `presentation` for as long as this lives.
class ErrorDialogOn {
public:
    explicit ErrorDialogOn(Presentation& presentation);
    ErrorDialogOn(const ErrorDialogOn&) = delete;
    ErrorDialogOn& operator=(const ErrorDialogOn&) = delete;
    ~ErrorDialogOn();
};

}  // namespace vorn
