#include "prepare/long_builder_line.h"

#include "json/json_blanks.h"

#include <algorithm>

namespace vorn {
namespace {

// What ends a cut `log`, as written inside its string: a line feed, then the mark.
constexpr std::string_view kLogCutMark = "\\n(... log cut at 1 MiB)";

// Where find_json_field ends a value that is no string: nothing after it is ever read.
bool ends_bare_text(char c) { return c == '\n' || c == '\r' || c == ',' || c == '}'; }

}  // namespace

void LongBuilderLine::add(std::string_view bytes) {
    while (!bytes.empty()) {
        const char c = bytes.front();
        std::size_t used = 1;
        switch (place_) {
            case Place::first_byte:
                place_ = c == '{' ? Place::before_key : Place::not_event;
                break;
            case Place::before_key:
                if (c == '"') {
                    key_.clear();
                    key_too_long_ = false;
                    escaped_ = false;
                    place_ = Place::key;
                } else if (c == '}') {
                    place_ = Place::closed;
                } else if (c == '{' || c == '[') {
                    // A value without a key: skipped whole, with whatever it holds.
                    key_.clear();
                    begin_value(ValueKind::bare);
                    nesting_ = 1;
                }
                break;
            case Place::key:
                used = take_key(bytes);
                break;
            case Place::before_colon:
                if (c == ':') {
                    place_ = Place::before_value;
                }
                break;
            case Place::before_value:
                if (!json_detail::is_blank(c)) {
                    begin_value(c == '"' ? ValueKind::string : ValueKind::bare);
                    used = c == '"' ? 1 : 0;  // a bare value's first byte is part of it
                }
                break;
            case Place::string_value:
                used = take_string_value(bytes);
                break;
            case Place::bare_value:
                used = take_bare_value(c);
                break;
            case Place::after_value:
                if (c == ',') {
                    place_ = Place::before_key;
                } else if (c == '}') {
                    place_ = Place::closed;
                }
                break;
            case Place::closed:
            case Place::not_event:
                used = bytes.size();
                break;
        }
        bytes.remove_prefix(used);
    }
}

std::optional<std::string> LongBuilderLine::finish() {
    if (place_ == Place::first_byte || place_ == Place::not_event) {
        return std::nullopt;
    }
    if (place_ == Place::string_value || place_ == Place::bare_value) {
        end_value();  // the line ended inside it
    }
    kept_ += '}';
    return std::move(kept_);
}

std::size_t LongBuilderLine::take_key(std::string_view bytes) {
    const char c = bytes.front();
    if (!escaped_ && c == '"') {
        place_ = Place::before_colon;
        return 1;
    }
    escaped_ = !escaped_ && c == '\\';
    if (key_.size() < kLongestKeptKey) {
        key_ += c;
    } else {
        key_too_long_ = true;
    }
    return 1;
}

std::size_t LongBuilderLine::take_string_value(std::string_view bytes) {
    if (escaped_) {
        escaped_ = false;
        // The second byte of an escape sequence: when it is not kept, neither is its backslash.
        const bool was_full = value_full_;
        keep(bytes.substr(0, 1));
        if (value_full_ && !was_full) {
            kept_.pop_back();
        }
        return 1;
    }
    const char* const end = bytes.data() + bytes.size();
    const char* const found = std::find_if(bytes.data(), end, [](char c) { return c == '"' || c == '\\'; });
    const auto special = static_cast<std::size_t>(found - bytes.data());
    if (special > 0) {
        keep(bytes.substr(0, special));
        return special;
    }
    if (bytes.front() == '"') {
        end_value();
        place_ = Place::after_value;
    } else {
        escaped_ = true;
        keep(bytes.substr(0, 1));
    }
    return 1;
}

std::size_t LongBuilderLine::take_bare_value(char c) {
    if (in_nested_string_) {
        if (escaped_) {
            escaped_ = false;
        } else if (c == '\\') {
            escaped_ = true;
        } else if (c == '"') {
            in_nested_string_ = false;
        }
    } else if (c == '"') {
        in_nested_string_ = true;
    } else if (c == '{' || c == '[') {
        ++nesting_;
    } else if ((c == '}' || c == ']') && nesting_ > 0) {
        --nesting_;
    } else if (c == ',' || c == '}') {
        end_value();
        place_ = c == ',' ? Place::before_key : Place::closed;
        return 1;
    }
    if (ends_bare_text(c)) {
        value_full_ = true;
    }
    keep(std::string_view(&c, 1));
    return 1;
}

void LongBuilderLine::begin_value(ValueKind kind) {
    const bool is_string = kind == ValueKind::string;
    const auto* const member = std::find(kBuilderEventMembers.begin(), kBuilderEventMembers.end(), key_);
    const auto index = static_cast<std::size_t>(member - kBuilderEventMembers.begin());
    value_kept_ = !key_too_long_ && member != kBuilderEventMembers.end() && !member_seen_[index];
    if (value_kept_) {
        member_seen_[index] = true;
        if (kept_.size() > 1) {
            kept_ += ',';
        }
        kept_ += '"';
        kept_ += key_;
        kept_ += "\":";
        if (is_string) {
            kept_ += '"';
        }
    }
    value_is_string_ = is_string;
    value_is_log_ = key_ == "log";
    value_full_ = false;
    value_cut_ = false;
    value_bytes_ = 0;
    nesting_ = 0;
    in_nested_string_ = false;
    escaped_ = false;
    place_ = is_string ? Place::string_value : Place::bare_value;
}

void LongBuilderLine::end_value() {
    if (value_kept_ && value_is_string_) {
        if (value_cut_ && value_is_log_) {
            kept_ += kLogCutMark;
        }
        kept_ += '"';
    }
    value_kept_ = false;
}

void LongBuilderLine::keep(std::string_view value_bytes) {
    if (!value_kept_ || value_full_) {
        return;
    }
    const std::size_t room = kLongestBuilderLine - value_bytes_;
    if (value_bytes.size() > room) {
        value_bytes = value_bytes.substr(0, room);
        value_full_ = true;
        value_cut_ = true;
    }
    kept_ += value_bytes;
    value_bytes_ += value_bytes.size();
}

}  // namespace vorn
