#include "platform/native_ui.h"

#include "platform/win/dialogs.h"
#include "platform/win/monitors.h"
#include "platform/win/progress_window.h"
#include "platform/win/support.h"

namespace vorn {
namespace {

class WinNativeUi final : public NativeUi {
public:
    std::unique_ptr<NativeProgressWindow> create_progress_window(ProgressWindowEvents events) override {
        return win::create_win_progress_window(std::move(events));
    }
    PixelSize progress_frame(unsigned dpi) override { return win::progress_window_frame(dpi); }

    MonitorRef monitor_under_cursor() override { return win::monitor_under_cursor(); }
    MonitorRef monitor_of_window(WindowRef window) override {
        return MonitorFromWindow(static_cast<HWND>(window), MONITOR_DEFAULTTONEAREST);
    }
    ScreenRect work_area(MonitorRef monitor) override { return win::monitor_work_area(static_cast<HMONITOR>(monitor)); }
    unsigned window_dpi(WindowRef window) override { return win::dpi_of_window(static_cast<HWND>(window)); }
    unsigned system_dpi() override { return GetDpiForSystem(); }
    int dialog_base_unit_width() override { return LOWORD(GetDialogBaseUnits()); }

    bool pump_messages(unsigned wait_ms, WindowRef window) override {
        const auto dialog = static_cast<HWND>(window);
        if (wait_ms != 0) {
            if (dialog != nullptr) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, wait_ms, QS_ALLINPUT);
            } else {
                Sleep(wait_ms);
            }
        }
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return false;  // taken, and not posted again
            }
            // Tab, Esc (the cancel command) and Enter on the focused button, as in a dialog.
            if (dialog != nullptr && IsDialogMessageW(dialog, &message)) {
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return true;
    }

    WindowRef create_hidden_owner(int x, int y) override {
        return CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, x, y, 1, 1, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    void destroy_window(WindowRef window) override { DestroyWindow(static_cast<HWND>(window)); }

    PixelSize measure_message_text(std::string_view text, int width, unsigned dpi) override {
        return win::measure_message_text(text, width, dpi);
    }
    int show_task_dialog(const TaskDialogRequest& request) override { return win::show_task_dialog(request); }
    int show_details_dialog(const DetailsDialogRequest& request) override { return win::show_details_dialog(request); }
    void show_message_box(WindowRef owner, std::string_view text) override { win::show_message_box(owner, text); }
    std::optional<std::string> open_file_dialog(const FileDialogRequest& request) override {
        return win::open_file_dialog(request);
    }
};

}  // namespace

std::unique_ptr<NativeUi> create_native_ui() { return std::make_unique<WinNativeUi>(); }

// The texts are plain ASCII, so the narrow form shows them exactly.
void show_error_message_box(const char* caption, const char* text) {
    MessageBoxA(nullptr, text, caption, MB_ICONERROR | MB_OK);
}

}  // namespace vorn
