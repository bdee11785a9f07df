#include "json/find_json_field.h"

#include "json/json_blanks.h"

namespace vorn {
namespace {

// Copies a string value that begins at position, up to the next unescaped quote or the end.
std::string decode_string_value(std::string_view text, std::size_t position) {
    std::string value;
    while (position < text.size() && text[position] != '"') {
        const char c = text[position];
        if (c == '\\' && position + 1 < text.size()) {
            const char escaped = text[position + 1];
            value += escaped == 'n' ? '\n' : escaped;
            position += 2;
        } else {
            value += c;  // an ordinary byte, or a backslash that ends the text
            ++position;
        }
    }
    return value;
}

}  // namespace

std::string find_json_field(std::string_view text, std::string_view name) {
    std::string needle;
    needle.reserve(name.size() + 2);
    needle += '"';
    needle += name;
    needle += '"';
    const std::size_t found = text.find(needle);
    if (found == std::string_view::npos) {
        return {};
    }
    const std::size_t colon = text.find(':', found + needle.size());
    if (colon == std::string_view::npos) {
        return {};
    }
    const std::size_t position = json_detail::skip_blanks(text, colon + 1);
    if (position == text.size()) {
        return {};
    }
    if (text[position] == '"') {
        return decode_string_value(text, position + 1);
    }
    const std::size_t end = text.find_first_of("\n\r,}", position);
    return std::string(text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position));
}

}  // namespace vorn
