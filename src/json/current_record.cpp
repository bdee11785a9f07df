#include "json/current_record.h"

#include "json/json_blanks.h"
#include "platform/files.h"

namespace vorn {
namespace {

using json_detail::byte_at;
using json_detail::skip_blanks;

// A record names a few short paths and numbers. A longer file is none a builder wrote, and is not
// read: it counts as unreadable, so no build is ready.
constexpr std::size_t kLongestRecord = 1024 * 1024;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Moves position past one escape sequence whose backslash it has just passed.
bool skip_escape(std::string_view text, std::size_t& position) {
    if (position >= text.size()) {
        return false;
    }
    const char kind = text[position++];
    if (kind == 'u') {
        for (int i = 0; i < 4; ++i, ++position) {
            if (position >= text.size() || !is_hex_digit(text[position])) {
                return false;
            }
        }
        return true;
    }
    return std::string_view("\"\\/bfnrt").find(kind) != std::string_view::npos;
}

// exeBytes: a non-empty run of digits without a leading zero, unless it is 0 itself.
bool read_exe_bytes(std::string_view text, std::size_t& position, CurrentBuildRecord& record) {
    const std::size_t start = position;
    while (position < text.size() && is_digit(text[position])) {
        ++position;
    }
    const std::string_view digits = text.substr(start, position - start);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) {
        return false;
    }
    record.exe_bytes_offset = start;
    record.exe_bytes = digits;
    return true;
}

// Any other member: a string or null, kept only for the three keys the launcher uses.
bool read_other_member(std::string_view text, std::size_t& position, const std::string& key,
                       CurrentBuildRecord& record) {
    std::string value;
    if (text.substr(position, 4) == "null") {
        position += 4;
    } else if (!read_json_string(text, position, value)) {
        return false;
    }
    if (key == "buildKey") {
        record.build_key = std::move(value);
    } else if (key == "exe") {
        record.exe = std::move(value);
    } else if (key == "previous") {
        record.previous = std::move(value);
    }
    return true;
}

}  // namespace

bool read_json_string(std::string_view text, std::size_t& position, std::string& out) {
    position = skip_blanks(text, position);
    if (byte_at(text, position) != '"') {
        return false;
    }
    const std::size_t start = ++position;
    while (position < text.size() && text[position] != '"') {
        const auto c = static_cast<unsigned char>(text[position++]);
        if (c < 0x20) {
            return false;  // raw control characters, TAB included
        }
        if (c == '\\' && !skip_escape(text, position)) {
            return false;
        }
    }
    if (position >= text.size()) {
        return false;  // unterminated
    }
    out.assign(text.substr(start, position - start));
    ++position;
    return true;
}

bool parse_current_record(CurrentBuildRecord& record) {
    const std::string_view text = record.text;
    std::size_t position = skip_blanks(text, 0);
    if (byte_at(text, position) != '{') {
        return false;
    }
    ++position;
    for (;;) {
        std::string key;
        if (!read_json_string(text, position, key)) {
            return false;
        }
        position = skip_blanks(text, position);
        if (byte_at(text, position) != ':') {
            return false;
        }
        position = skip_blanks(text, position + 1);
        const bool member_read =
            key == "exeBytes" ? read_exe_bytes(text, position, record) : read_other_member(text, position, key, record);
        if (!member_read) {
            return false;
        }
        position = skip_blanks(text, position);
        if (byte_at(text, position) == ',') {
            ++position;
            continue;
        }
        if (byte_at(text, position) != '}') {
            return false;
        }
        ++position;
        break;
    }
    return skip_blanks(text, position) == text.size() && !record.build_key.empty() && !record.exe_bytes.empty();
}

bool read_current_record(const std::filesystem::path& game_cache, CurrentBuildRecord& record) {
    record.text = read_whole_file(game_cache / "current.json", kLongestRecord);
    return parse_current_record(record);
}

std::string zero_exe_bytes(const CurrentBuildRecord& record) {
    const std::string_view text = record.text;
    std::string zeroed(text.substr(0, record.exe_bytes_offset));
    zeroed += '0';
    zeroed += text.substr(record.exe_bytes_offset + record.exe_bytes.size());
    return zeroed;
}

}  // namespace vorn
