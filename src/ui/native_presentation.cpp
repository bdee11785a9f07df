#include "ui/native_presentation.h"

#include "platform/folders.h"
#include "ui/native_dialogs.h"
#include "ui/progress_state.h"

#include <optional>

namespace vorn {

std::unique_ptr<Presentation> Presentation::create_native(std::unique_ptr<NativeUi> ui) {
    return std::make_unique<NativePresentation>(std::move(ui));
}

void NativePresentation::show_progress_window() {
    if (window_.native == nullptr) {
        create_progress_window(window_, *ui_, progress_state());
    }
}

void NativePresentation::refresh_progress_window() { show_progress_state(window_, *ui_, progress_state()); }

bool NativePresentation::pump_messages(unsigned wait_ms) {
    NativeProgressWindow* native = window_.native.get();
    return ui_->pump_messages(wait_ms, native != nullptr ? native->handle() : nullptr);
}

void NativePresentation::close_progress_window() {
    if (window_.native == nullptr) {
        return;
    }
    window_.native.reset();  // the window, its controls and both fonts
    window_.title_font_height = 0;
    window_.body_font_height = 0;
    window_.marquee = false;
    pump_messages(0);
}

int NativePresentation::ask_choice(const std::optional<std::string>& heading, const std::string& text,
                                   const std::vector<std::string>& buttons, int default_choice) {
    return ask_choice_natively(*ui_, window_, heading, text, buttons, default_choice);
}

void NativePresentation::show_error_dialog(const std::string& message) {
    ask_choice(std::nullopt, message, {"Quit"}, 0);
}

std::string NativePresentation::choose_disc_image(const std::filesystem::path&) {
    return choose_disc_image_natively(*ui_, window_, disc_picker_start_folder(linux_user_folders()));
}

}  // namespace vorn
