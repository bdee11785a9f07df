#pragma once
// The strict reader of current.json, the game cache's record of the prepared build, and the one
// edit the launcher makes to it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorn {

// String members keep their raw bytes between the quotes, escapes checked but not decoded; a null
// member is the empty string.
struct CurrentBuildRecord {
    std::string text;  // the whole file, exactly as read
    std::string build_key;
    std::string exe;
    std::string exe_bytes;  // the decimal digits of exeBytes, as text
    std::string previous;
    std::uint64_t exe_bytes_offset = 0;  // where those digits begin in text
};

// Reads current.json in the game cache into a fresh record. True only when the whole file is one
// flat object of the accepted shape with a non-empty buildKey and exeBytes; on false the fields
// mean nothing.
bool read_current_record(const std::filesystem::path& game_cache, CurrentBuildRecord& record);

// The same strict parse of a text already in record.text.
bool parse_current_record(CurrentBuildRecord& record);

// Reads one string token at position (after blanks) into out, raw, and moves position past its
// closing quote. False for anything but a well-formed string.
bool read_json_string(std::string_view text, std::size_t& position, std::string& out);

// The record's text with the digits of exeBytes replaced by a single 0, every other byte kept.
std::string zero_exe_bytes(const CurrentBuildRecord& record);

}  // namespace vorn
