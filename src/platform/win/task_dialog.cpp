#include "platform/win/dialogs.h"
#include "platform/win/support.h"

#include <commctrl.h>

#include <vector>

namespace vorn::win {
namespace {

using TaskDialogIndirectFunction = decltype(&TaskDialogIndirect);

// TaskDialogIndirect exists only in common controls version 6, which the executable's manifest
// selects; without it (a program without the manifest) the caller falls back to a message box.
// comctl32 is delay-loaded, so it may not be loaded yet: load it, from the system folder only
// (the manifest's redirection to version 6 still applies). The process keeps it to its end.
TaskDialogIndirectFunction task_dialog_function() {
    const HMODULE common_controls = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (common_controls == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<TaskDialogIndirectFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(common_controls, "TaskDialogIndirect")));
}

// Esc and the close box send the dialog the cancel command. Windows' task dialog ends with
// IDCANCEL on it, which ask_choice reads as the default answer; Wine's ignores it unless one of
// the dialog's buttons is a Cancel button, so there both did nothing. The dialog's window gets a
// procedure in front of the task dialog's that ends it with IDCANCEL on every system alike.
constexpr wchar_t kTaskDialogProcedure[] = L"vorn-task-dialog-procedure";

LRESULT CALLBACK cancellable_task_dialog(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const auto task_dialog_procedure = reinterpret_cast<WNDPROC>(GetPropW(window, kTaskDialogProcedure));
    if ((message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) || message == WM_CLOSE) {
        EndDialog(window, IDCANCEL);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(task_dialog_procedure));
        RemovePropW(window, kTaskDialogProcedure);
    }
    return CallWindowProcW(task_dialog_procedure, window, message, wparam, lparam);
}

HRESULT CALLBACK on_task_dialog_event(HWND window, UINT notification, WPARAM, LPARAM, LONG_PTR) {
    if (notification == TDN_CREATED) {
        const LONG_PTR task_dialog_procedure = GetWindowLongPtrW(window, GWLP_WNDPROC);
        if (SetPropW(window, kTaskDialogProcedure, reinterpret_cast<HANDLE>(task_dialog_procedure))) {
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(cancellable_task_dialog));
        }
    }
    return S_OK;
}

}  // namespace

PixelSize measure_message_text(std::string_view text, int width, unsigned dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    }
    const Font font(CreateFontIndirectW(&metrics.lfMessageFont));
    const MeasuringContext dc(nullptr, font.get());
    const std::wstring wide = widen(text);
    RECT rect{0, 0, width, 0};
    DrawTextW(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

int show_task_dialog(const TaskDialogRequest& request) {
    const TaskDialogIndirectFunction task_dialog = task_dialog_function();
    if (task_dialog == nullptr) {
        return -1;
    }
    std::vector<std::wstring> labels;
    labels.reserve(request.buttons.size());
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (std::size_t i = 0; i < request.buttons.size(); ++i) {
        labels.push_back(widen(request.buttons[i]));
        buttons.push_back({kFirstButtonId + static_cast<int>(i), labels.back().c_str()});
    }
    const std::wstring instruction = widen(request.instruction);
    const std::wstring text = widen(request.text);
    const std::wstring caption = widen(kCaption);

    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = static_cast<HWND>(request.owner);
    config.hInstance = GetModuleHandleW(nullptr);
    config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = caption.c_str();
    config.pszMainInstruction = instruction.empty() ? nullptr : instruction.c_str();
    config.pszContent = text.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.empty() ? nullptr : buttons.data();
    config.nDefaultButton = kFirstButtonId;
    config.cxWidth = static_cast<UINT>(request.width_units > 0 ? request.width_units : 0);
    config.pfCallback = on_task_dialog_event;

    int pressed = 0;
    if (FAILED(task_dialog(&config, &pressed, nullptr, nullptr))) {
        return -1;
    }
    return pressed;
}

void show_message_box(WindowRef owner, std::string_view text) {
    MessageBoxW(static_cast<HWND>(owner), widen(text).c_str(), widen(kCaption).c_str(), MB_ICONINFORMATION | MB_OK);
}

}  // namespace vorn::win
