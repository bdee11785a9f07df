#pragma once
// Monitors and work areas for the windows and dialogs.
#include "platform/screen_geometry.h"
#include "platform/win/support.h"

namespace vorn::win {

// The monitor's area without task bars; the primary monitor's when it cannot be queried.
ScreenRect monitor_work_area(HMONITOR monitor);

// The monitor under the mouse cursor, or the primary monitor.
HMONITOR monitor_under_cursor();

// A window's DPI, 96 when the window does not say.
unsigned dpi_of_window(HWND window);

ScreenRect rect_of_window(HWND window);

}  // namespace vorn::win
