#pragma once
// Owners for GDI objects and device contexts, released on every path.
#include "platform/win/windows_api.h"

#include <utility>

namespace vorn::win {

// A font deleted with DeleteObject.
class Font {
public:
    Font() = default;
    explicit Font(HFONT font) : font_(font) {}
    Font(Font&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
    Font& operator=(Font&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.font_, nullptr));
        }
        return *this;
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() { reset(); }

    [[nodiscard]] HFONT get() const { return font_; }
    void reset(HFONT font = nullptr) {
        if (font_ != nullptr) {
            DeleteObject(font_);
        }
        font_ = font;
    }

private:
    HFONT font_ = nullptr;
};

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

}  // namespace vorn::win
