#pragma once
// Conversions between UTF-16 (Windows texts and paths) and UTF-8 (every text inside the
// launcher). Both are total: invalid input becomes U+FFFD, and a conversion that cannot be done
// yields an empty result.
#include <filesystem>
#include <string>
#include <string_view>

namespace vorn {

std::string utf16_to_utf8(std::u16string_view text);
std::u16string utf8_to_utf16(std::string_view text);

// A native path from UTF-8 text, and the UTF-8 text of a native path.
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace vorn
