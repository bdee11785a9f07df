#include "platform/message_box.h"

#include "platform/win/windows_api.h"

namespace vorn {

// The texts are plain ASCII, so the narrow form shows them exactly.
void show_error_message_box(const char* caption, const char* text) {
    MessageBoxA(nullptr, text, caption, MB_ICONERROR | MB_OK);
}

}  // namespace vorn
