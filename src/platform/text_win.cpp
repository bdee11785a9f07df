#include "platform/text.h"

#include "platform/win/support.h"

#include <climits>

namespace vorn {

std::string utf16_to_utf8(std::u16string_view text) {
    if (text.empty() || text.size() > INT_MAX / 4 - 1) {
        return {};
    }
    // Four bytes per input unit, plus one, always suffice.
    std::string out(text.size() * 4 + 1, '\0');
    const int written =
        WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()),
                            out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
    if (text.empty() || text.size() > INT_MAX - 1) {
        return {};
    }
    std::u16string out(text.size() + 1, u'\0');
    const int written = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                            reinterpret_cast<wchar_t*>(out.data()), static_cast<int>(out.size()));
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(win::widen(text)); }

std::string path_to_utf8(const std::filesystem::path& path) { return win::narrow(path.native()); }

}  // namespace vorn
