#pragma once
// The Win32 dialogs behind NativeUi: the task dialog, the in-memory details dialog, the message
// box and the file-open dialog with its centring hook.
#include "platform/native_ui.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorn::win {

PixelSize measure_message_text(std::string_view text, int width, unsigned dpi);
int show_task_dialog(const TaskDialogRequest& request);
int show_details_dialog(const DetailsDialogRequest& request);
void show_message_box(WindowRef owner, std::string_view text);
std::optional<std::string> open_file_dialog(const FileDialogRequest& request);

}  // namespace vorn::win
