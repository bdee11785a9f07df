#pragma once
// What every Win32 implementation file of the platform layer uses: the one place that includes
// <windows.h>, the owners of handles and GDI objects, and the UTF-16 helpers. The build defines
// WIN32_LEAN_AND_MEAN, NOMINMAX and UNICODE for every Windows translation unit, so only the W
// forms of the API are reachable.
#include "platform/text.h"
#include "platform/unique_handle.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace vorn::win {

// A kernel handle closed with CloseHandle. Both null and INVALID_HANDLE_VALUE mean "none".
struct KernelHandleTraits {
    using handle_type = HANDLE;
    static HANDLE invalid() noexcept { return nullptr; }
    static bool is_valid(HANDLE handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void close(HANDLE handle) noexcept { CloseHandle(handle); }
};
using Handle = UniqueHandle<KernelHandleTraits>;

// A search of FindFirstFileExW, ended with FindClose.
struct FindSearchTraits {
    using handle_type = HANDLE;
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool is_valid(HANDLE search) noexcept { return search != INVALID_HANDLE_VALUE; }
    static void close(HANDLE search) noexcept { FindClose(search); }
};
using FindSearch = UniqueHandle<FindSearchTraits>;

// A font deleted with DeleteObject.
struct FontTraits {
    using handle_type = HFONT;
    static HFONT invalid() noexcept { return nullptr; }
    static bool is_valid(HFONT font) noexcept { return font != nullptr; }
    static void close(HFONT font) noexcept { DeleteObject(font); }
};
using Font = UniqueHandle<FontTraits>;

// A window's device context (the screen's for a null window) with a font selected into it for
// measuring; the previous font is selected back and the context released.
class MeasuringContext {
public:
    MeasuringContext(HWND window, HFONT font) : window_(window), dc_(GetDC(window)) {
        if (dc_ != nullptr && font != nullptr) {
            previous_ = SelectObject(dc_, font);
        }
    }
    MeasuringContext(const MeasuringContext&) = delete;
    MeasuringContext& operator=(const MeasuringContext&) = delete;
    ~MeasuringContext() {
        if (dc_ != nullptr) {
            if (previous_ != nullptr) {
                SelectObject(dc_, previous_);
            }
            ReleaseDC(window_, dc_);
        }
    }

    [[nodiscard]] HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

// wchar_t is 16 bits on Windows, so wide Windows texts and std::u16string share their code units.
inline std::wstring widen(std::string_view utf8) {
    const std::u16string wide = utf8_to_utf16(utf8);
    return {wide.begin(), wide.end()};
}

inline std::string narrow(std::wstring_view wide) {
    return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// Asks Windows not to slow the process's execution down in power throttling ("HighQoS"); false
// (GetLastError set) when refused.
inline bool set_high_qos(HANDLE process) {
    PROCESS_POWER_THROTTLING_STATE state{};
    state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    state.ControlMask = PROCESS_POWER_THROTTLING_EXECUTION_SPEED;
    state.StateMask = 0;
    return SetProcessInformation(process, ProcessPowerThrottling, &state, sizeof state) != FALSE;
}

}  // namespace vorn::win
