#include "platform/win/monitors.h"

namespace vorn::win {
namespace {

ScreenRect from_rect(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

}  // namespace

ScreenRect monitor_work_area(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) {
        return from_rect(info.rcWork);
    }
    RECT work{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        return from_rect(work);
    }
    return {};
}

HMONITOR monitor_under_cursor() {
    POINT cursor{};
    GetCursorPos(&cursor);
    return MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
}

unsigned dpi_of_window(HWND window) {
    const UINT dpi = window != nullptr ? GetDpiForWindow(window) : 0;
    return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

ScreenRect rect_of_window(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return from_rect(rect);
}

}  // namespace vorn::win
