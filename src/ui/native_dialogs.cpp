#include "ui/native_dialogs.h"

#include "platform/text.h"
#include "ui/choice_layout.h"

#include <filesystem>
#include <system_error>

namespace vorn {
namespace {

constexpr unsigned kUnknownDpi = 96;

// A hidden owner window that lives for one question.
class HiddenOwner {
public:
    HiddenOwner(NativeUi& ui, WindowRef window) : ui_(ui), window_(window) {}
    HiddenOwner(const HiddenOwner&) = delete;
    HiddenOwner& operator=(const HiddenOwner&) = delete;
    ~HiddenOwner() {
        if (window_ != nullptr) {
            ui_.destroy_window(window_);
        }
    }

private:
    NativeUi& ui_;
    WindowRef window_;
};

}  // namespace

int ask_choice_natively(NativeUi& ui, const ProgressWindow& window, const std::optional<std::string>& heading,
                        const std::string& text, const std::vector<std::string>& buttons, int default_choice) {
    // Monitor and owner: over the progress window, or centred on the monitor under the mouse.
    const WindowRef progress = window.native != nullptr ? window.native->handle() : nullptr;
    const MonitorRef monitor = progress != nullptr ? ui.monitor_of_window(progress) : ui.monitor_under_cursor();
    const ScreenRect work = ui.work_area(monitor);
    const WindowRef hidden =
        progress != nullptr ? nullptr : ui.create_hidden_owner(work.x + work.width / 2, work.y + work.height / 2);
    const HiddenOwner hidden_owner(ui, hidden);
    const WindowRef owner = progress != nullptr ? progress : hidden;
    const unsigned dpi = owner != nullptr ? ui.window_dpi(owner) : kUnknownDpi;

    const ChoiceMetrics metrics = choice_metrics(work, dpi);
    const PixelSize measured = ui.measure_message_text(text, metrics.text_width, dpi);

    int answer = -1;
    if (needs_details_dialog(measured, metrics)) {
        const DetailsMetrics details = details_metrics(work, dpi, metrics.scale);
        DetailsDialogRequest request;
        request.owner = owner;
        request.caption = heading.value_or(std::string(kCaption));
        request.text = with_crlf_line_ends(utf8_to_utf16(text));
        request.buttons = buttons;
        request.client = details.client;
        request.place = [details](const std::vector<int>& label_widths) {
            DetailsLayout layout = details_dialog_layout(details.client, details.scale, label_widths);
            return std::make_pair(layout.text_box, std::move(layout.buttons));
        };
        answer = ui.show_details_dialog(request);
    } else {
        TaskDialogRequest request;
        request.owner = owner;
        request.instruction = heading.value_or(std::string());
        request.text = text;
        request.buttons = buttons;
        request.width_units =
            task_dialog_width_units(metrics.width_px, ui.dialog_base_unit_width(), ui.system_dpi(), dpi);
        answer = ui.show_task_dialog(request);
    }
    if (answer == -1) {
        ui.show_message_box(owner, text);  // its OK tells nothing: the answer stays the default
    }
    return choice_from_answer(answer, default_choice);
}

std::string choose_disc_image_natively(NativeUi& ui, const ProgressWindow& window, const std::string& initial_folder) {
    FileDialogRequest request;
    request.owner = window.native != nullptr ? window.native->handle() : nullptr;
    request.title = kDiscImagePickerTitle;
    // The first filter, the one chosen, lists its extensions in both letter cases; the other kinds
    // the reader reads are offered beside it.
    request.filters = {
        {kDiscImageFilterName, picker_filter_patterns(kDiscImageFilterName, PatternCases::lower_and_upper)},
        {kOtherDiscImagesFilterName, picker_filter_patterns(kOtherDiscImagesFilterName, PatternCases::lower)},
        {"All files", "*.*"}};
    request.initial_folder = initial_folder;
    request.place = [](const ScreenRect& work, unsigned dpi, PixelSize current) {
        return file_dialog_rect(work, dpi, current);
    };
    return ui.open_file_dialog(request).value_or(std::string());
}

std::string disc_picker_start_folder(const std::optional<LinuxUserFolders>& linux_side) {
    if (!linux_side || !linux_side->home) {
        return {};
    }
    const std::filesystem::path home = path_from_utf8(*linux_side->home);
    const std::filesystem::path downloads = home / "Downloads";
    std::error_code error;
    return path_to_utf8(std::filesystem::is_directory(downloads, error) ? downloads : home);
}

}  // namespace vorn
