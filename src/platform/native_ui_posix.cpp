#include "platform/native_ui.h"

namespace vorn {

// No native windows here: the user interface uses the terminal.
NativeUi* native_ui() { return nullptr; }

}  // namespace vorn
