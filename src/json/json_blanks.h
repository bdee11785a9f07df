#pragma once
// The byte-level rules shared by the JSON operations: the four blanks, and a byte read at the
// end of the text as NUL, so that no operation reads outside its text.
#include <cstddef>
#include <string_view>

namespace vorn::json_detail {

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline std::size_t skip_blanks(std::string_view text, std::size_t position) {
    while (position < text.size() && is_blank(text[position])) {
        ++position;
    }
    return position;
}

inline char byte_at(std::string_view text, std::size_t position) {
    return position < text.size() ? text[position] : '\0';
}

}  // namespace vorn::json_detail
