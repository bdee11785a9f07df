#include "platform/win/progress_window.h"

#include "platform/win/monitors.h"
#include "platform/win/support.h"

#include <commctrl.h>

#include <array>
#include <string>

namespace vorn::win {
namespace {

constexpr const wchar_t* kClassName = L"vorn-launcher";
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr UINT kMarqueeIntervalMs = 30;

// The controls in their order, with their IDs; the Cancel button has the system's cancel command.
constexpr std::array<int, 6> kControlIds = {10, 11, 12, 13, 14, IDCANCEL};
constexpr std::size_t kBar = 3;
constexpr std::size_t kCancel = 5;

HFONT create_segoe_font(int height, int weight) {
    // A negative height asks for the character height rather than the cell height.
    return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
}

bool register_window_class(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    window_class.lpszClassName = kClassName;
    // A second window in the same process finds the class already there.
    return RegisterClassW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

class WinProgressWindow final : public NativeProgressWindow {
public:
    explicit WinProgressWindow(ProgressWindowEvents events) : events_(std::move(events)) {}
    WinProgressWindow(const WinProgressWindow&) = delete;
    WinProgressWindow& operator=(const WinProgressWindow&) = delete;
    ~WinProgressWindow() override {
        if (window_ != nullptr) {
            DestroyWindow(window_);  // with its controls; the fonts go after it
        }
    }

    bool create() {
        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = sizeof(controls);
        controls.dwICC = ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
        InitCommonControlsEx(&controls);
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        if (!register_window_class(instance, &WinProgressWindow::procedure)) {
            return false;
        }
        const ScreenRect work = monitor_work_area(monitor_under_cursor());
        CreateWindowExW(0, kClassName, widen(kCaption).c_str(), kWindowStyle, work.x + work.width / 2,
                        work.y + work.height / 2, 1, 1, nullptr, nullptr, instance, this);
        if (window_ == nullptr) {
            return false;  // WM_NCCREATE stores the handle
        }
        constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE | SS_EDITCONTROL | SS_NOPREFIX;
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            const wchar_t* window_class = i == kBar ? PROGRESS_CLASSW : i == kCancel ? L"BUTTON" : L"STATIC";
            const DWORD style = i == kBar      ? WS_CHILD | WS_VISIBLE | PBS_SMOOTH
                                : i == kCancel ? WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON
                                               : kStatic;
            controls_[i] =
                CreateWindowExW(0, window_class, i == kCancel ? L"Cancel" : L"", style, 0, 0, 0, 0, window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kControlIds[i])), instance, nullptr);
            if (controls_[i] == nullptr) {
                return false;
            }
        }
        SendMessageW(controls_[kBar], PBM_SETRANGE32, 0, 1000);
        return true;
    }

    [[nodiscard]] WindowRef handle() const override { return window_; }
    [[nodiscard]] MonitorRef nearest_monitor() const override {
        return MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
    }
    [[nodiscard]] unsigned dpi() const override { return dpi_of_window(window_); }
    [[nodiscard]] ScreenRect rect() const override { return rect_of_window(window_); }
    [[nodiscard]] bool minimized() const override { return IsIconic(window_) != FALSE; }

    void replace_fonts(int title_height, int body_height) override {
        Font title(create_segoe_font(title_height, FW_SEMIBOLD));
        Font body(create_segoe_font(body_height, FW_NORMAL));
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            if (i != kBar) {
                const HFONT font = i == 0 ? title.get() : body.get();
                SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            }
        }
        // The old pair is deleted only now that no control uses it.
        title_font_ = std::move(title);
        body_font_ = std::move(body);
    }

    int measure_text_height(std::string_view text, ProgressFont font, int width) override {
        const MeasuringContext dc(window_, font == ProgressFont::title ? title_font_.get() : body_font_.get());
        const std::wstring wide = widen(text);
        RECT rect{0, 0, width, 0};
        DrawTextW(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &rect,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        return rect.bottom - rect.top;
    }

    PixelSize measure_cancel_label() override {
        const MeasuringContext dc(window_, body_font_.get());
        SIZE size{};
        GetTextExtentPoint32W(dc.get(), L"Cancel", 6, &size);
        return {size.cx, size.cy};
    }

    void set_texts(std::string_view title, std::string_view intro, std::string_view label,
                   std::string_view time_left) override {
        SetWindowTextW(controls_[0], widen(title).c_str());
        SetWindowTextW(controls_[1], widen(intro).c_str());
        SetWindowTextW(controls_[2], widen(label).c_str());
        SetWindowTextW(controls_[4], widen(time_left).c_str());
    }

    void move(const ScreenRect& rect) override {
        SetWindowPos(window_, nullptr, rect.x, rect.y, rect.width, rect.height, SWP_NOACTIVATE | SWP_NOZORDER);
    }

    void move_controls(const std::array<ScreenRect, 6>& rects) override {
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            MoveWindow(controls_[i], rects[i].x, rects[i].y, rects[i].width, rects[i].height, TRUE);
            // A resized control repaints only its new part, yet wrapped text moves everywhere.
            InvalidateRect(controls_[i], nullptr, TRUE);
        }
    }

    void set_marquee(bool on) override {
        const HWND bar = controls_[kBar];
        const LONG style = GetWindowLongW(bar, GWL_STYLE);
        SetWindowLongW(bar, GWL_STYLE, on ? style | PBS_MARQUEE : style & ~static_cast<LONG>(PBS_MARQUEE));
        SendMessageW(bar, PBM_SETMARQUEE, on ? TRUE : FALSE, kMarqueeIntervalMs);
    }

    void set_bar_position(unsigned position) override { SendMessageW(controls_[kBar], PBM_SETPOS, position, 0); }

    void show() override { ShowWindow(window_, SW_SHOWNORMAL); }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            auto* self = static_cast<WinProgressWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
            self->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<WinProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr) {
            return DefWindowProcW(window, message, wparam, lparam);
        }
        switch (message) {
            case WM_COMMAND:
                if (LOWORD(wparam) == IDCANCEL) {  // the button, or Esc through the dialog keys
                    self->events_.cancel();
                    return 0;
                }
                break;
            case WM_CLOSE:
                self->events_.cancel();  // the window stays open
                return 0;
            case WM_CTLCOLORSTATIC:
                SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            case WM_DPICHANGED: {
                const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
                self->events_.relayout(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), HIWORD(wparam),
                                       ScreenRect{suggested.left, suggested.top, suggested.right - suggested.left,
                                                  suggested.bottom - suggested.top});
                return 0;
            }
            case WM_SETTINGCHANGE:
            case WM_DISPLAYCHANGE:
            case WM_EXITSIZEMOVE:
                self->events_.relayout(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), dpi_of_window(window),
                                       std::nullopt);
                break;
            case WM_NCDESTROY:
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                self->window_ = nullptr;
                break;
            default:
                break;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    ProgressWindowEvents events_;
    Font title_font_;
    Font body_font_;
    HWND window_ = nullptr;
    std::array<HWND, 6> controls_{};
};

}  // namespace

PixelSize progress_window_frame(unsigned dpi) {
    RECT rect{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&rect, kWindowStyle, FALSE, 0, dpi);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

std::unique_ptr<NativeProgressWindow> create_win_progress_window(ProgressWindowEvents events) {
    auto window = std::make_unique<WinProgressWindow>(std::move(events));
    if (!window->create()) {
        return nullptr;  // the destructor removes whatever was created
    }
    return window;
}

}  // namespace vorn::win
