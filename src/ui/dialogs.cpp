#include "ui/dialogs.h"

#include "core/launcher_state.h"
#include "platform/native_ui.h"
#include "platform/terminal_ui.h"
#include "ui/native_dialogs.h"
#include "ui/progress_window_control.h"
#include "ui/terminal_choice.h"

namespace vorn {

int ask_choice(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
               int default_choice) {
    if (launcher_state().windows_suppressed) {
        return default_choice;
    }
    if (NativeUi* ui = native_ui()) {
        return ask_choice_natively(*ui, progress_window(), title, text, buttons, default_choice);
    }
    if (TerminalUi* terminal = terminal_ui(); terminal != nullptr && terminal->can_read()) {
        return ask_choice_on_terminal(*terminal, title, text, buttons, default_choice);
    }
    return default_choice;  // no way to ask: nothing is shown
}

void show_error_dialog(const std::string& message) { ask_choice("VORN-Cairn2", message, {"Quit"}, 0); }

std::string choose_disc_image() {
    if (launcher_state().windows_suppressed) {
        return {};
    }
    if (NativeUi* ui = native_ui()) {
        return choose_disc_image_natively(*ui, progress_window());
    }
    if (TerminalUi* terminal = terminal_ui(); terminal != nullptr && terminal->can_read()) {
        return choose_disc_image_on_terminal(*terminal);
    }
    return {};
}

}  // namespace vorn
