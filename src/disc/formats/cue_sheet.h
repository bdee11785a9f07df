#pragma once
// Cue sheets: the text files beside a CD dump that name its track files and say how each
// track's sectors are laid out in them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class RandomAccessFile;

// The largest cue sheet read. Real ones hold a few lines per track, 99 tracks at most.
inline constexpr std::uint64_t kLargestCueSheet = 64 * 1024;

struct CueTrack {
    int number = 0;
    bool data = false;                   // a data track (the other kinds are audio and CD+G)
    std::uint32_t sector_size = 0;       // bytes of one sector in the track file
    std::uint32_t user_data_offset = 0;  // where a data sector's 2048 user bytes start
    // Positions in the file, in sectors (75 a second) from its start: INDEX 00, the pregap the
    // file holds, when given, and INDEX 01, where the track proper starts.
    std::optional<std::uint32_t> pregap_index;
    std::uint32_t start_index = 0;

    // Where the track's sectors begin in its file: its pregap when the file holds one.
    [[nodiscard]] std::uint32_t first_index() const { return pregap_index.value_or(start_index); }
};

struct CueFile {
    std::string name;     // as the sheet writes it
    bool binary = false;  // BINARY; the others (WAVE, MOTOROLA...) hold audio or swapped bytes
    std::vector<CueTrack> tracks;
};

struct CueSheet {
    std::vector<CueFile> files;  // in the sheet's order, each with at least one track
};

// Parses a cue sheet's text (UTF-8, with or without a byte order mark, LF or CR LF lines,
// keywords in any letter case). Empty when the text is not a cue sheet: a FILE without a track,
// a TRACK outside a FILE, a track without INDEX 01, indexes that go backwards, an unknown track
// mode, or no track at all.
std::optional<CueSheet> parse_cue_sheet(std::string_view text);

// Reads and parses the cue sheet at path, or in an open file; empty when it cannot be read, is
// larger than kLargestCueSheet or does not parse.
std::optional<CueSheet> read_cue_sheet(const std::filesystem::path& path);
std::optional<CueSheet> read_cue_sheet(const RandomAccessFile& file);

// The path of a track file that a cue sheet in folder names: the name resolved inside folder,
// '/' and '\' both separating folders. Empty for a name that could lead out of the folder: an
// absolute path, a drive or stream name (':'), a ".." component.
std::optional<std::filesystem::path> cue_track_file_path(const std::filesystem::path& folder, std::string_view name);

}  // namespace vorn
