#pragma once
// The Win32 progress window of class "vorn-launcher".
#include "platform/native_ui.h"

#include <memory>

namespace vorn::win {

// The window's border and caption around an empty client area at `dpi`.
PixelSize progress_window_frame(unsigned dpi);

// Null when the window or one of its controls cannot be created.
std::unique_ptr<NativeProgressWindow> create_win_progress_window(ProgressWindowEvents events);

}  // namespace vorn::win
