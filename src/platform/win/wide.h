#pragma once
// UTF-16 helpers for the Win32 implementations: wchar_t is 16 bits on Windows, so wide Windows
// texts and std::u16string share their code units.
#include "platform/text.h"

#include <string>
#include <string_view>

namespace vorn::win {

inline std::wstring widen(std::string_view utf8) {
    const std::u16string wide = utf8_to_utf16(utf8);
    return {wide.begin(), wide.end()};
}

inline std::string narrow(std::wstring_view wide) {
    return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace vorn::win
