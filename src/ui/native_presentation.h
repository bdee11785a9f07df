#pragma once
// The presentation in the system's own windows: the progress window and the dialogs, over it
// while it is open.
#include "platform/native_ui.h"
#include "ui/presentation.h"
#include "ui/progress_window_control.h"

#include <memory>

namespace vorn {

class NativePresentation final : public Presentation {
public:
    explicit NativePresentation(std::unique_ptr<NativeUi> ui) : ui_(std::move(ui)) {}

    void refresh_progress_window() override;
    bool pump_messages(unsigned wait_ms) override;
    void close_progress_window() override;
    int ask_choice(const std::optional<std::string>& heading, const std::string& text,
                   const std::vector<std::string>& buttons, int default_choice) override;
    void show_error_dialog(const std::string& message) override;
    std::string choose_disc_image(const std::filesystem::path& start_folder) override;

    // What is on the screen, for the tests that drive the windows from outside.
    [[nodiscard]] NativeUi& native_ui() const { return *ui_; }
    [[nodiscard]] const ProgressWindow& progress_window() const { return window_; }

protected:
    void show_progress_window() override;

private:
    std::unique_ptr<NativeUi> ui_;
    ProgressWindow window_;  // destroyed before the interface it was made with
};

}  // namespace vorn
