#pragma once
// A builder output line too long to keep whole, cut down as it arrives to the members that the
// runner reads, so that what one line makes the launcher hold stays bounded however long it is.
#include "prepare/builder_events.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The longest builder output line kept whole, and the most kept of any one member of a longer one.
inline constexpr std::size_t kLongestBuilderLine = std::size_t{1} << 20;

// Reads one line longer than kLongestBuilderLine, piece by piece, and keeps a short stand-in for
// it. Only members of the line's outer object count, and of those only the first of each name
// that apply_builder_line reads; members nested deeper, unknown members and later duplicates are
// skipped without being held. Of each member kept, at most kLongestBuilderLine bytes of its value
// (as written, escape sequences whole) are kept. A `log` value cut so ends in a line of its own,
// after a line feed: "(... log cut at 1 MiB)". Other values are cut without a mark.
class LongBuilderLine {
public:
    void add(std::string_view bytes);
    // The stand-in: a line of the kept members in the order they came, which apply_builder_line
    // treats in place of the long line. Nothing when the line is no event (it does not begin with
    // '{'). The reader is spent afterwards.
    std::optional<std::string> finish();

private:
    enum class Place {
        first_byte,
        before_key,
        key,
        before_colon,
        before_value,
        string_value,
        bare_value,
        after_value,
        closed,
        not_event
    };

    // Each reads on from the line's next byte and returns how many bytes it used.
    std::size_t take_key(std::string_view bytes);
    std::size_t take_string_value(std::string_view bytes);
    std::size_t take_bare_value(char c);

    enum class ValueKind { string, bare };
    void begin_value(ValueKind kind);
    void end_value();
    void keep(std::string_view value_bytes);

    static constexpr std::size_t kLongestKeptKey = 8;  // "buildKey", the longest name read

    Place place_ = Place::first_byte;
    std::string kept_ = "{";
    std::array<bool, kBuilderEventMembers.size()> member_seen_{};  // by index in kBuilderEventMembers
    std::string key_;  // the key being read, while it can still be a member read
    bool key_too_long_ = false;
    bool escaped_ = false;  // inside a string, the last byte began an escape sequence

    // The value being read.
    bool value_kept_ = false;  // its member is in the stand-in
    bool value_is_string_ = false;
    bool value_is_log_ = false;
    bool value_full_ = false;      // no more of it is kept: it was cut, or its bare text ended
    bool value_cut_ = false;       // longer than kLongestBuilderLine
    std::size_t value_bytes_ = 0;  // kept so far
    std::size_t nesting_ = 0;      // depth of objects and arrays inside a bare value
    bool in_nested_string_ = false;
};

}  // namespace vorn
