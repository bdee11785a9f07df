#include "platform/win/dialogs.h"
#include "platform/win/monitors.h"
#include "platform/win/support.h"

#include <commdlg.h>

#include <string>

namespace vorn::win {
namespace {

constexpr DWORD kFileNameCapacity = 32768;

// What center_dialog_hook needs; the hook runs on this thread only, inside GetOpenFileNameW.
struct CenteringHook {
    HHOOK hook = nullptr;
    HWND owner = nullptr;  // the progress window, or null
    const FileDialogRequest* request = nullptr;
};
CenteringHook g_centering;

void remove_centering_hook() {
    if (g_centering.hook != nullptr) {
        UnhookWindowsHookEx(g_centering.hook);
        g_centering.hook = nullptr;
    }
}

// Enlarges the file dialog and centres it on the work area when it is first activated. The
// dialog is the activated window owned by the progress window (or, without one, by nobody).
LRESULT CALLBACK center_dialog_hook(int code, WPARAM wparam, LPARAM lparam) {
    const HHOOK hook = g_centering.hook;
    if (code == HCBT_ACTIVATE && hook != nullptr) {
        const auto window = reinterpret_cast<HWND>(wparam);
        if (GetWindow(window, GW_OWNER) == g_centering.owner) {
            const ScreenRect work = monitor_work_area(MonitorFromWindow(g_centering.owner, MONITOR_DEFAULTTONEAREST));
            const ScreenRect current = rect_of_window(window);
            const ScreenRect placed =
                g_centering.request->place(work, dpi_of_window(window), {current.width, current.height});
            remove_centering_hook();  // acts once
            SetWindowPos(window, nullptr, placed.x, placed.y, placed.width, placed.height,
                         SWP_NOACTIVATE | SWP_NOZORDER);
        }
    }
    return CallNextHookEx(hook, code, wparam, lparam);
}

// Removes the hook on every path out of the dialog, if it has not removed itself.
class HookScope {
public:
    HookScope(HWND owner, const FileDialogRequest& request) {
        g_centering.owner = owner;
        g_centering.request = &request;
        g_centering.hook = SetWindowsHookExW(WH_CBT, center_dialog_hook, nullptr, GetCurrentThreadId());
    }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
    ~HookScope() {
        remove_centering_hook();
        g_centering = {};
    }
};

}  // namespace

std::optional<std::string> open_file_dialog(const FileDialogRequest& request) {
    std::wstring file_name(kFileNameCapacity, L'\0');
    std::wstring filter;
    for (const auto& [description, patterns] : request.filters) {
        filter += widen(description) + L'\0' + widen(patterns) + L'\0';
    }
    filter += L'\0';
    const std::wstring title = widen(request.title);
    const std::wstring initial_folder = widen(request.initial_folder);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = static_cast<HWND>(request.owner);
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file_name.data();
    dialog.nMaxFile = kFileNameCapacity;
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrInitialDir = initial_folder.empty() ? nullptr : initial_folder.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;

    BOOL chosen = FALSE;
    {
        const HookScope hook(dialog.hwndOwner, request);
        chosen = GetOpenFileNameW(&dialog);
    }
    if (!chosen) {
        return std::nullopt;
    }
    file_name.resize(file_name.find(L'\0'));
    return narrow(file_name);
}

}  // namespace vorn::win
