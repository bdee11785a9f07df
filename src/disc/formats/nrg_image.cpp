#include "disc/formats/nrg_image.h"

#include "chd/byte_order.h"
#include "disc/formats/raw_track.h"

#include <array>
#include <string_view>
#include <vector>

namespace vorn {
namespace {

// Real chains hold a handful of chunks, and a track table of 99 tracks fits in 5 KiB.
constexpr int kMostChunks = 64;
constexpr std::uint32_t kLargestTrackTable = 64 * 1024;

bool has_id(const std::byte* bytes, std::string_view id) {
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (std::to_integer<char>(bytes[i]) != id[i]) {
            return false;
        }
    }
    return true;
}

// A track as a track table gives it; sector size 0 when the table does not say.
struct TableTrack {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint32_t sector_size = 0;
};

// The fields of one kind of track table chunk: disc-at-once tables (DAOI with 32-bit, DAOX with
// 64-bit positions) give each track's sector size and its INDEX 01 and end in bytes; track-at-
// once ones (ETNF, ETN2) give its offset and length.
struct TableFormat {
    std::string_view id;
    std::size_t header;  // bytes before the first track entry
    std::size_t entry;   // bytes of one track entry
    std::size_t width;   // of its positions
    bool disc_at_once;
};

constexpr std::array<TableFormat, 4> kTableFormats = {{
    {"DAOI", 22, 30, 4, true},
    {"DAOX", 22, 42, 8, true},
    {"ETNF", 0, 20, 4, false},
    {"ETN2", 0, 32, 8, false},
}};

std::vector<TableTrack> parse_track_table(const TableFormat& format, const std::vector<std::byte>& table) {
    std::vector<TableTrack> tracks;
    for (std::size_t at = format.header; at + format.entry <= table.size(); at += format.entry) {
        const std::byte* entry = table.data() + at;
        TableTrack track;
        if (format.disc_at_once) {
            // ISRC (12 bytes), sector size (2), mode (2), unused (2), then INDEX 00, INDEX 01
            // and the end of the track.
            track.sector_size = static_cast<std::uint32_t>(read_big_endian(entry + 12, 2));
            track.start = read_big_endian(entry + 18 + format.width, format.width);
            track.end = read_big_endian(entry + 18 + 2 * format.width, format.width);
        } else {
            track.start = read_big_endian(entry, format.width);
            track.end = track.start + read_big_endian(entry + format.width, format.width);
        }
        if (track.end > track.start) {
            tracks.push_back(track);
        }
    }
    return tracks;
}

// The tracks of the first track table in the chunk chain that starts at first_chunk and ends
// before the footer; empty when the chain is broken or has none.
std::vector<TableTrack> read_track_table(const RandomAccessFile& file, std::uint64_t first_chunk,
                                         std::uint64_t footer) {
    std::uint64_t at = first_chunk;
    for (int chunk = 0; chunk < kMostChunks && at + 8 <= footer; ++chunk) {
        std::array<std::byte, 8> header{};
        if (!file.read_at(at, header.data(), header.size()) || has_id(header.data(), "END!")) {
            return {};
        }
        const std::uint64_t size = read_big_endian(header.data() + 4, 4);
        if (size > footer - at - 8) {
            return {};
        }
        for (const TableFormat& format : kTableFormats) {
            if (has_id(header.data(), format.id) && size <= kLargestTrackTable) {
                std::vector<std::byte> table(static_cast<std::size_t>(size));
                if (!file.read_at(at + 8, table.data(), table.size())) {
                    return {};
                }
                return parse_track_table(format, table);
            }
        }
        at += 8 + size;
    }
    return {};
}

}  // namespace

std::unique_ptr<SectorImage> open_nrg_image(std::unique_ptr<RandomAccessFile> file) {
    if (file->size() < 12) {
        return nullptr;
    }
    std::array<std::byte, 12> footer{};
    if (!file->read_at(file->size() - footer.size(), footer.data(), footer.size())) {
        return nullptr;
    }
    std::uint64_t first_chunk = 0;
    std::uint64_t footer_start = 0;
    if (has_id(footer.data(), "NER5")) {
        first_chunk = read_big_endian(footer.data() + 4, 8);
        footer_start = file->size() - 12;
    } else if (has_id(footer.data() + 4, "NERO")) {
        first_chunk = read_big_endian(footer.data() + 8, 4);
        footer_start = file->size() - 8;
    } else {
        return nullptr;
    }
    for (const TableTrack& track : read_track_table(*file, first_chunk, footer_start)) {
        const std::uint32_t table_size[] = {track.sector_size};
        const std::span<const std::uint32_t> sizes =
            track.sector_size == 0 ? std::span<const std::uint32_t>(kDumpSectorSizes) : table_size;
        // Audio tracks and the track's pregap hold no volume descriptor: the probe passes them.
        if (const std::optional<TrackLayout> layout = probe_track_layout(*file, track.start, track.end, sizes)) {
            return open_raw_track(std::move(file), *layout);
        }
    }
    return nullptr;
}

}  // namespace vorn
