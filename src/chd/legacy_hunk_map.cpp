// The map of version 3 and 4 images: one 16-byte entry per hunk after the header, then an end
// marker.
#include "chd/byte_order.h"
#include "chd/hunk_map.h"
#include "chd/image_header.h"

#include <algorithm>
#include <cstring>

namespace vorn::chd {
namespace {

constexpr char end_marker[legacy_map_entry_bytes] = "EndOfListCookie";  // and its NUL

// Entry types, the low four bits of an entry's flags byte.
enum LegacyEntryType : std::uint8_t {
    legacy_compressed = 1,
    legacy_uncompressed = 2,
    legacy_mini = 3,
    legacy_self = 4,
    legacy_parent = 5,
    legacy_second_codec = 6,  // audio of laserdisc images
};
constexpr std::uint8_t legacy_type_mask = 0x0F;
constexpr std::uint8_t legacy_flag_no_crc = 0x10;

// Entries are read this many at a time, so the map costs no copy of itself in file form.
constexpr std::size_t entries_per_read = 4096;

bool lies_in_file(const RandomAccessFile& file, std::uint64_t offset, std::uint64_t length) {
    return offset <= file.size() && length <= file.size() - offset;
}

chd_error read_entry(const RandomAccessFile& file, const chd_header& header, const std::uint8_t* raw, HunkEntry& entry,
                     LegacyHunkCrc& crc) {
    entry.offset = read_be64(raw);
    crc.value = read_be32(raw + 8);
    crc.present = (raw[15] & legacy_flag_no_crc) == 0;
    const auto length = static_cast<std::uint32_t>(read_big_endian(raw + 12, 2) | (std::uint32_t{raw[14]} << 16));
    switch (raw[15] & legacy_type_mask) {
        case legacy_compressed:
            if (header.compression[0] == CHD_CODEC_NONE || length > header.hunkbytes) {
                return CHDERR_INVALID_DATA;
            }
            entry.kind = HunkKind::compressed;
            entry.length = length;
            break;
        case legacy_uncompressed:
            entry.kind = HunkKind::stored;
            entry.length = header.hunkbytes;
            break;
        case legacy_mini:
            entry.kind = HunkKind::mini;
            return CHDERR_NONE;
        case legacy_self:
            entry.kind = HunkKind::self;
            return entry.offset < header.totalhunks ? CHDERR_NONE : CHDERR_INVALID_DATA;
        case legacy_parent:
            return CHDERR_REQUIRES_PARENT;
        case legacy_second_codec:
            return CHDERR_UNSUPPORTED_FORMAT;
        default:
            return CHDERR_INVALID_DATA;
    }
    return lies_in_file(file, entry.offset, entry.length) ? CHDERR_NONE : CHDERR_INVALID_FILE;
}

chd_error read_entries(const RandomAccessFile& file, const chd_header& header, std::vector<HunkEntry>& map,
                       std::vector<LegacyHunkCrc>& crcs) {
    map.resize(header.totalhunks);
    crcs.resize(header.totalhunks);
    std::vector<std::uint8_t> raw(std::min<std::size_t>(header.totalhunks, entries_per_read) * legacy_map_entry_bytes);
    for (std::uint32_t first = 0; first < header.totalhunks;) {
        const std::uint32_t count = std::min<std::uint32_t>(header.totalhunks - first, entries_per_read);
        if (!file.read_at(header.mapoffset + std::uint64_t{first} * legacy_map_entry_bytes, raw.data(),
                          std::size_t{count} * legacy_map_entry_bytes)) {
            return CHDERR_READ_ERROR;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const chd_error result = read_entry(file, header, &raw[std::size_t{i} * legacy_map_entry_bytes],
                                                map[first + i], crcs[first + i]);
            if (result != CHDERR_NONE) {
                return result;
            }
        }
        first += count;
    }
    std::uint8_t marker[legacy_map_entry_bytes];
    if (!file.read_at(header.mapoffset + std::uint64_t{header.totalhunks} * legacy_map_entry_bytes, marker,
                      sizeof marker)) {
        return CHDERR_READ_ERROR;
    }
    return std::memcmp(marker, end_marker, sizeof marker) == 0 ? CHDERR_NONE : CHDERR_INVALID_DATA;
}

}  // namespace

chd_error read_legacy_hunk_map(const RandomAccessFile& file, const chd_header& header, std::vector<HunkEntry>& map,
                               std::vector<LegacyHunkCrc>& crcs) {
    const chd_error result = read_entries(file, header, map, crcs);
    if (result != CHDERR_NONE) {
        map.clear();
        crcs.clear();
    }
    return result;
}

}  // namespace vorn::chd
