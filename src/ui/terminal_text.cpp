#include "ui/terminal_text.h"

#include <algorithm>

namespace vorn {
namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int display_length(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return !is_continuation_byte(c); }));
}

// The byte length of the first `count` characters of text.
std::size_t prefix_bytes(std::string_view text, int count) {
    std::size_t i = 0;
    for (int seen = 0; i < text.size(); ++i) {
        if (!is_continuation_byte(text[i]) && seen++ == count) {
            break;
        }
    }
    return i;
}

void wrap_paragraph(std::string_view paragraph, int columns, std::vector<std::string>& lines) {
    std::string line;
    int line_length = 0;
    std::size_t start = 0;
    while (start < paragraph.size()) {
        const std::size_t space = paragraph.find(' ', start);
        std::string_view word = paragraph.substr(start, space == std::string_view::npos ? space : space - start);
        start = space == std::string_view::npos ? paragraph.size() : space + 1;
        if (word.empty()) {
            continue;
        }
        int word_length = display_length(word);
        if (line_length > 0 && line_length + 1 + word_length > columns) {
            lines.push_back(std::move(line));
            line.clear();
            line_length = 0;
        }
        while (word_length > columns) {  // a word longer than a whole line
            const std::size_t cut = prefix_bytes(word, columns - line_length);
            line.append(word.substr(0, cut));
            lines.push_back(std::move(line));
            line.clear();
            line_length = 0;
            word.remove_prefix(cut);
            word_length = display_length(word);
        }
        if (line_length > 0) {
            line += ' ';
            ++line_length;
        }
        line.append(word);
        line_length += word_length;
    }
    lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> wrap_for_terminal(std::string_view text, int columns) {
    columns = std::max(columns, 1);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') {
            paragraph.remove_suffix(1);
        }
        wrap_paragraph(paragraph, columns, lines);
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

}  // namespace vorn
