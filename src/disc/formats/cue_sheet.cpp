/*
 * Turns the text of a cue sheet into a list of files, each with its tracks, sector sizes and index
 * positions, and resolves a track file's name against the sheet's folder. Text is cut into lines
 * and fed in order to one CueParser, which holds the file and track being filled in and is asked
 * for the sheet at the end. Any line it refuses makes the whole sheet fail, with no partial
 * result. Keywords, file types and modes are compared by folding ASCII case. Resolving a name is
 * pure path work and does not touch the disk.
 */
#include "disc/formats/cue_sheet.h"

#include "platform/files.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace vorn {
namespace {

// Also the upper limit for INDEX numbers.
constexpr int kMaxTrackNumber = 99;
constexpr std::uint32_t kFramesPerSecond = 75;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes the next blank-separated word off the front of text.
std::string_view next_word(std::string_view& text) {
    text = trim(text);
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end])) {
        ++end;
    }
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// Takes plain decimal digits only. Three digits at most keep value at 999 or below, so the sum
// cannot overflow; "007" is 7, while "0007" is refused for its length.
std::optional<std::uint32_t> parse_number(std::string_view digits, std::uint32_t largest) {
    if (digits.empty() || digits.size() > 3) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value <= largest ? std::optional(value) : std::nullopt;
}

// "mm:ss:ff" (minutes, seconds, frames of 1/75 s) as a count of sectors.
std::optional<std::uint32_t> parse_time(std::string_view text) {
    // "02:30:10" gives (2 * 60 + 30) * 75 + 10 = 11260. The largest time, 999:59:74, gives
    // 4499999, well within 32 bits. A third colon would end up in the frames and fail there as a
    // non-digit.
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const auto minutes = parse_number(text.substr(0, first), 999);
    const auto seconds = parse_number(text.substr(first + 1, second - first - 1), 59);
    const auto frames = parse_number(text.substr(second + 1), kFramesPerSecond - 1);
    if (!minutes || !seconds || !frames) {
        return std::nullopt;
    }
    return (*minutes * 60 + *seconds) * kFramesPerSecond + *frames;
}

struct TrackMode {
    std::string_view name;
    bool data;
    std::uint32_t sector_size;
    std::uint32_t user_data_offset;  // behind sync and header (mode 1), and the subheader (mode 2)
};

// Audio modes are listed although their user data is not used: a data track behind them in the
// same file is located by adding up the sizes of the tracks before it. A mode missing here makes
// parse_track refuse the sheet.
constexpr std::array<TrackMode, 9> kTrackModes = {{
    {"AUDIO", false, 2352, 0},
    {"CDG", false, 2448, 0},
    {"MODE1/2048", true, 2048, 0},
    {"MODE1/2352", true, 2352, 16},
    {"MODE2/2048", true, 2048, 0},
    {"MODE2/2336", true, 2336, 8},
    {"MODE2/2352", true, 2352, 24},
    {"CDI/2336", true, 2336, 8},
    {"CDI/2352", true, 2352, 24},
}};

// The FILE line's name, quoted or not, and its file type after it.
bool parse_file_line(std::string_view rest, CueFile& file) {
    rest = trim(rest);
    std::string_view type;
    if (!rest.empty() && rest.front() == '"') {
        const std::size_t closing = rest.find('"', 1);
        if (closing == std::string_view::npos) {
            return false;
        }
        file.name = std::string(rest.substr(1, closing - 1));
        type = trim(rest.substr(closing + 1));
    } else {
        // An unquoted name runs up to the type, the line's last word.
        const std::size_t last_blank = rest.find_last_of(" \t");
        // A single word could be a name or a type, so it is refused. With two or more, as in my
        // disc.bin BINARY, the name keeps its inner blanks: "my disc.bin".
        if (last_blank == std::string_view::npos) {
            return false;
        }
        file.name = std::string(trim(rest.substr(0, last_blank)));
        type = rest.substr(last_blank + 1);
    }
    // Another type still parses; it is the opening of the image that turns down a data track in
    // such a file.
    file.binary = equal_ascii_folded(type, "BINARY");
    return !file.name.empty() && !type.empty();
}

// Collects the sheet line by line: parse_line for each line in order, then finish once. After
// either returns a failure the state may be half filled in and is not to be used further.
class CueParser {
public:
    bool parse_line(std::string_view line) {
        std::string_view rest = line;
        const std::string_view keyword = next_word(rest);
        if (equal_ascii_folded(keyword, "FILE")) {
            // Has to come before emplace_back: it checks the file that is still last, and clears
            // track_, which could dangle once the list of files grows.
            if (!finish_file()) {
                return false;
            }
            sheet_.files.emplace_back();
            return parse_file_line(rest, sheet_.files.back());
        }
        if (equal_ascii_folded(keyword, "TRACK")) {
            return parse_track(rest);
        }
        if (equal_ascii_folded(keyword, "INDEX")) {
            return parse_index(rest);
        }
        if (equal_ascii_folded(keyword, "PREGAP") || equal_ascii_folded(keyword, "POSTGAP")) {
            // Silence or empty sectors the file does not hold: nothing to find in it.
            return track_ != nullptr && parse_time(next_word(rest)).has_value();
        }
        return true;  // REM, TITLE, FLAGS, CATALOG... say nothing about where sectors lie
    }

    std::optional<CueSheet> finish() {
        if (!finish_file() || sheet_.files.empty()) {
            return std::nullopt;
        }
        // Moves the sheet out, which leaves the parser spent.
        return std::move(sheet_);
    }

private:
    bool parse_track(std::string_view rest) {
        if (sheet_.files.empty() || !finish_track()) {
            return false;
        }
        const auto number = parse_number(next_word(rest), kMaxTrackNumber);
        const std::string_view mode_name = next_word(rest);
        // Numbers must rise through the whole sheet, across files too, but may skip: 1 then 3 is
        // accepted.
        if (!number || *number == 0 || static_cast<int>(*number) <= last_track_number_) {
            return false;
        }
        for (const TrackMode& mode : kTrackModes) {
            if (equal_ascii_folded(mode_name, mode.name)) {
                last_track_number_ = static_cast<int>(*number);
                CueFile& file = sheet_.files.back();
                file.tracks.push_back({.number = last_track_number_,
                                       .data = mode.data,
                                       .sector_size = mode.sector_size,
                                       .user_data_offset = mode.user_data_offset,
                                       .pregap_index = std::nullopt,
                                       .start_index = 0});
                // Taken anew after each push_back, since adding a track may move the earlier ones.
                track_ = &file.tracks.back();
                has_start_index_ = false;
                return true;
            }
        }
        return false;
    }

    bool parse_index(std::string_view rest) {
        const auto number = parse_number(next_word(rest), kMaxTrackNumber);
        const auto position = parse_time(next_word(rest));
        if (track_ == nullptr || !number || !position) {
            return false;
        }
        // Equal positions pass, so INDEX 00 and INDEX 01 may coincide. This order also keeps the
        // unsigned differences between index positions from wrapping when a track's bytes are
        // worked out.
        if (*position < last_position_) {
            return false;  // positions within a file only grow
        }
        if (*number == 0) {
            // INDEX 00 may appear once per track, and only ahead of INDEX 01.
            if (has_start_index_ || track_->pregap_index) {
                return false;
            }
            track_->pregap_index = *position;
        } else if (*number == 1) {
            if (has_start_index_) {
                return false;
            }
            track_->start_index = *position;
            has_start_index_ = true;
        }  // later indexes only mark points inside the track
        // Updated for later indexes as well, so the next track cannot start before this one's
        // INDEX 02.
        last_position_ = *position;
        return true;
    }

    // A track is complete once it has its INDEX 01; having no open track counts as complete.
    bool finish_track() { return track_ == nullptr || has_start_index_; }

    // Closes the current file, refusing one without tracks. Positions restart with the next file,
    // whereas last_track_number_ carries on.
    bool finish_file() {
        if (!finish_track() || (!sheet_.files.empty() && sheet_.files.back().tracks.empty())) {
            return false;
        }
        track_ = nullptr;
        last_position_ = 0;
        return true;
    }

    CueSheet sheet_;
    CueTrack* track_ = nullptr;  // the track that INDEX lines belong to, in the last file
    // A flag of its own, because a start_index of 0 is a valid position.
    bool has_start_index_ = false;
    int last_track_number_ = 0;
    std::uint32_t last_position_ = 0;  // of the last index in the current file
};

}  // namespace

std::optional<CueSheet> parse_cue_sheet(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would stick to the first keyword, and a FILE line there would be
    // skipped as unknown.
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    CueParser parser;
    while (!text.empty()) {
        // One pass over the line (find_first_of looks each character up in its set with a call of
        // its own, and the disc search parses sheets by the hundred).
        const std::size_t end = static_cast<std::size_t>(
            std::find_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }) - text.begin());
        if (!parser.parse_line(text.substr(0, end))) {
            return std::nullopt;
        }
        // The last line may lack a line break, and then there is nothing beyond end to remove. A
        // CR LF pair yields an extra empty line, which parse_line accepts.
        text.remove_prefix(end == text.size() ? end : end + 1);
    }
    return parser.finish();
}

std::optional<CueSheet> read_cue_sheet(const std::filesystem::path& path) {
    std::error_code error;
    const std::unique_ptr<RandomAccessFile> file = RandomAccessFile::open(path, error);
    return file ? read_cue_sheet(*file) : std::nullopt;
}

std::optional<CueSheet> read_cue_sheet(const RandomAccessFile& file) {
    // Checked before the text is allocated, so a huge file costs no memory.
    if (file.size() > kLargestCueSheet) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    if (!file.read_at(0, text.data(), text.size())) {
        return std::nullopt;
    }
    return parse_cue_sheet(text);
}

// Accepts both separators on every platform: "tracks\a.bin" becomes a.bin in the subfolder tracks.
std::optional<std::filesystem::path> cue_track_file_path(const std::filesystem::path& folder, std::string_view name) {
    if (name.starts_with('/') || name.starts_with('\\')) {
        return std::nullopt;  // an absolute path, or a share's
    }
    std::filesystem::path resolved = folder;
    bool named_a_file = false;
    while (!name.empty()) {
        const std::size_t separator = name.find_first_of("/\\");
        const std::string_view component = name.substr(0, separator);
        name.remove_prefix(separator == std::string_view::npos ? name.size() : separator + 1);
        // Refuses steps to a parent folder and anything with a colon, such as a drive letter. Only
        // a whole ".." component counts; "a..b" is an ordinary name.
        if (component == ".." || component.find(':') != std::string_view::npos) {
            return std::nullopt;
        }
        if (component.empty() || component == ".") {
            continue;
        }
        resolved /= path_from_utf8(component);
        named_a_file = true;
    }
    // Names such as "" or "./" would otherwise resolve to the folder itself.
    if (!named_a_file) {
        return std::nullopt;
    }
    return resolved;
}

}  // namespace vorn
