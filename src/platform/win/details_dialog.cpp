#include "platform/win/dialogs.h"
#include "platform/win/monitors.h"
#include "platform/win/support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::win {
namespace {

constexpr int kTextBoxId = 10;

// The dialog template, without controls: style, extended style, item count, x, y, width,
// height, then no menu, the standard dialog class, an empty caption, and the font.
std::vector<WORD> details_template() {
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;  // 0x80C800C0
    std::vector<WORD> words = {
        LOWORD(style),
        HIWORD(style),
        0,
        0,  // style, extended style
        0,
        0,
        0,
        200,
        120,  // items, x, y, width, height
        0,
        0,
        0,  // menu, class, caption
        9,  // points
    };
    for (const wchar_t c : std::wstring_view(L"Segoe UI")) {
        words.push_back(static_cast<WORD>(c));
    }
    words.push_back(0);
    return words;
}

int label_width(HDC dc, const std::wstring& label) {
    SIZE size{};
    GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &size);
    return size.cx;
}

void initialise(HWND dialog, const DetailsDialogRequest& request) {
    SetWindowTextW(dialog, widen(request.caption).c_str());

    RECT outer{0, 0, request.client.width, request.client.height};
    AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)), dpi_of_window(dialog));
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const ScreenRect work = monitor_work_area(MonitorFromWindow(GetParent(dialog), MONITOR_DEFAULTTONEAREST));
    SetWindowPos(dialog, nullptr, work.x + (work.width - width) / 2, work.y + (work.height - height) / 2, width, height,
                 SWP_NOZORDER);

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto font = static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    std::vector<std::wstring> labels;
    std::vector<int> widths;
    {
        const MeasuringContext dc(dialog, reinterpret_cast<HFONT>(font));
        for (const std::string& button : request.buttons) {
            labels.push_back(widen(button));
            widths.push_back(label_width(dc.get(), labels.back()));
        }
    }
    const auto [text_box, buttons] = request.place(widths);

    const std::wstring text(request.text.begin(), request.text.end());
    const HWND edit =
        CreateWindowExW(0, L"EDIT", text.c_str(),
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                        text_box.x, text_box.y, text_box.width, text_box.height, dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextBoxId)), instance, nullptr);
    SendMessageW(edit, WM_SETFONT, font, TRUE);

    // Right to left from the last label, so the first button ends up leftmost.
    for (std::size_t i = labels.size(); i-- > 0;) {
        const ScreenRect& place = buttons[i];
        const DWORD kind = i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        const HWND button = CreateWindowExW(
            0, L"BUTTON", labels[i].c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, place.x, place.y, place.width,
            place.height, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + i)), instance, nullptr);
        SendMessageW(button, WM_SETFONT, font, TRUE);
    }
    SendMessageW(dialog, DM_SETDEFID, kFirstButtonId, 0);
    const HWND first = GetDlgItem(dialog, kFirstButtonId);
    SetFocus(first != nullptr ? first : edit);  // without buttons, Esc still reaches the dialog
}

INT_PTR CALLBACK details_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            initialise(dialog, *reinterpret_cast<const DetailsDialogRequest*>(lparam));
            return FALSE;  // the focus is set
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            if (id >= kFirstButtonId && HIWORD(wparam) == BN_CLICKED) {
                EndDialog(dialog, id);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

int show_details_dialog(const DetailsDialogRequest& request) {
    const std::vector<WORD> dialog_template = details_template();  // new[] aligns it for the template's DWORDs
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(dialog_template.data()),
        static_cast<HWND>(request.owner), details_procedure, reinterpret_cast<LPARAM>(&request));
    return static_cast<int>(result);
}

}  // namespace vorn::win
