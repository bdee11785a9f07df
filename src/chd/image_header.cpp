#include "chd/image_header.h"

#include "chd/byte_order.h"
#include "chd/hunk_codec.h"
#include "chd/metadata.h"

#include <algorithm>
#include <cstring>

namespace vorn::chd {
namespace {

constexpr std::uint8_t magic[8] = {'M', 'C', 'o', 'm', 'p', 'r', 'H', 'D'};
constexpr std::size_t preamble_bytes = 16;  // magic, header length, version: the same in every version

constexpr std::uint32_t v3_header_bytes = 120;
constexpr std::uint32_t v4_header_bytes = 108;
constexpr std::uint32_t legacy_flag_has_parent = 0x1;
constexpr std::uint32_t legacy_flag_writable = 0x2;
// The compression numbers of versions 3 and 4 that disc images use; zlib+ is coded as zlib is.
constexpr std::uint32_t legacy_compression_none = 0;
constexpr std::uint32_t legacy_compression_zlib = 1;
constexpr std::uint32_t legacy_compression_zlib_plus = 2;
constexpr std::uint32_t cd_frame_unit_bytes = 2448;

std::uint64_t units_of(std::uint64_t bytes, std::uint32_t unit) { return bytes / unit + (bytes % unit != 0 ? 1 : 0); }

bool has_metadata(const RandomAccessFile& file, std::uint64_t first_offset, std::uint32_t tag, chd_error& error) {
    MetadataEntry entry;
    error = find_metadata(file, first_offset, tag, 0, entry);
    if (error == CHDERR_METADATA_NOT_FOUND) {
        error = CHDERR_NONE;
        return false;
    }
    return error == CHDERR_NONE;
}

// Versions 3 and 4 store no unit size: a CD image's unit is its 2448-byte frame, any other
// image's its hunk. The old binary track table (CHCD) is not read, so an image that describes
// its tracks with nothing else is refused rather than read with a guessed layout.
chd_error find_legacy_unit_bytes(const RandomAccessFile& file, chd_header& header) {
    chd_error error = CHDERR_NONE;
    if (has_metadata(file, header.metaoffset, CDROM_TRACK_METADATA2_TAG, error) ||
        (error == CHDERR_NONE && has_metadata(file, header.metaoffset, CDROM_TRACK_METADATA_TAG, error))) {
        header.unitbytes = cd_frame_unit_bytes;
        return CHDERR_NONE;
    }
    if (error == CHDERR_NONE && has_metadata(file, header.metaoffset, CDROM_OLD_METADATA_TAG, error)) {
        return CHDERR_UNSUPPORTED_FORMAT;
    }
    header.unitbytes = header.hunkbytes;
    return error;
}

// The header of a version 3 or 4 image, whose preamble was read into raw. Its map follows it: one
// 16-byte entry per hunk and a 16-byte end marker.
chd_error read_legacy_header(const RandomAccessFile& file, std::uint8_t* raw, chd_header& header) {
    if (header.length != (header.version == 3 ? v3_header_bytes : v4_header_bytes)) {
        return CHDERR_INVALID_DATA;
    }
    if (file.size() < header.length || !file.read_at(0, raw, header.length)) {
        return CHDERR_READ_ERROR;
    }
    header.flags = read_be32(raw + 16);
    const std::uint32_t compression = read_be32(raw + 20);
    header.totalhunks = read_be32(raw + 24);
    header.hunkcount = header.totalhunks;
    header.logicalbytes = read_be64(raw + 28);
    header.metaoffset = read_be64(raw + 36);
    header.mapoffset = header.length;
    if (header.version == 3) {
        header.hunkbytes = read_be32(raw + 76);
        std::memcpy(header.sha1, raw + 80, CHD_SHA1_BYTES);
        std::memcpy(header.parentsha1, raw + 100, CHD_SHA1_BYTES);
    } else {
        header.hunkbytes = read_be32(raw + 44);
        std::memcpy(header.sha1, raw + 48, CHD_SHA1_BYTES);
        std::memcpy(header.parentsha1, raw + 68, CHD_SHA1_BYTES);
        std::memcpy(header.rawsha1, raw + 88, CHD_SHA1_BYTES);
    }

    if ((header.flags & ~(legacy_flag_has_parent | legacy_flag_writable)) != 0 || header.hunkbytes == 0 ||
        header.hunkbytes > max_hunk_bytes) {
        return CHDERR_INVALID_DATA;
    }
    // The hunk count is stored, and the data needs at least the hunks its size fills. The map
    // holds 16 bytes a hunk, so a count the file cannot hold is a lie.
    if (header.totalhunks < units_of(header.logicalbytes, header.hunkbytes) ||
        (std::uint64_t{header.totalhunks} + 1) * legacy_map_entry_bytes > file.size() - header.length) {
        return CHDERR_INVALID_DATA;
    }
    if (header.logicalbytes > max_logical_bytes || header.totalhunks > max_hunks) {
        return CHDERR_NOT_SUPPORTED;
    }
    if ((header.flags & legacy_flag_has_parent) != 0) {
        return CHDERR_REQUIRES_PARENT;
    }
    if (compression == legacy_compression_zlib || compression == legacy_compression_zlib_plus) {
        header.compression[0] = CHD_CODEC_ZLIB;
    } else if (compression != legacy_compression_none) {
        return CHDERR_UNSUPPORTED_FORMAT;
    }
    const chd_error result = find_legacy_unit_bytes(file, header);
    if (result != CHDERR_NONE) {
        return result;
    }
    header.unitcount = units_of(header.logicalbytes, header.unitbytes);
    return CHDERR_NONE;
}

}  // namespace

chd_error read_image_header(const RandomAccessFile& file, chd_header& header) {
    header = chd_header{};
    std::uint8_t raw[CHD_V5_HEADER_SIZE] = {};
    if (file.size() < preamble_bytes || !file.read_at(0, raw, preamble_bytes)) {
        return CHDERR_READ_ERROR;
    }
    if (std::memcmp(raw, magic, sizeof magic) != 0) {
        return CHDERR_INVALID_DATA;
    }
    header.length = read_be32(raw + 8);
    header.version = read_be32(raw + 12);
    // Every version is laid out differently after this point. Versions 1 and 2 are not read;
    // chdman copies them to version 5.
    if (header.version == 3 || header.version == 4) {
        return read_legacy_header(file, raw, header);
    }
    if (header.version != CHD_HEADER_VERSION) {
        return CHDERR_UNSUPPORTED_VERSION;
    }
    if (header.length != CHD_V5_HEADER_SIZE) {
        return CHDERR_INVALID_DATA;
    }
    if (file.size() < CHD_V5_HEADER_SIZE || !file.read_at(0, raw, CHD_V5_HEADER_SIZE)) {
        return CHDERR_READ_ERROR;
    }
    for (int slot = 0; slot < CHD_CODEC_SLOTS; ++slot) {
        header.compression[slot] = read_be32(raw + 16 + 4 * slot);
    }
    header.logicalbytes = read_be64(raw + 32);
    header.mapoffset = read_be64(raw + 40);
    header.metaoffset = read_be64(raw + 48);
    header.hunkbytes = read_be32(raw + 56);
    header.unitbytes = read_be32(raw + 60);
    std::memcpy(header.rawsha1, raw + 64, CHD_SHA1_BYTES);
    std::memcpy(header.sha1, raw + 84, CHD_SHA1_BYTES);
    std::memcpy(header.parentsha1, raw + 104, CHD_SHA1_BYTES);

    if (header.hunkbytes == 0 || header.hunkbytes > max_hunk_bytes ||
        (header.unitbytes != 0 && header.hunkbytes % header.unitbytes != 0)) {
        return CHDERR_INVALID_DATA;
    }
    // The hunk count is not stored: it follows from the logical size. Every hunk costs at least a
    // bit of map, so a count beyond eight per byte of file is a lie.
    const std::uint64_t hunks =
        header.logicalbytes / header.hunkbytes + (header.logicalbytes % header.hunkbytes != 0 ? 1 : 0);
    if (hunks / 8 > file.size()) {
        return CHDERR_INVALID_DATA;
    }
    if (header.logicalbytes > max_logical_bytes || hunks > max_hunks) {
        return CHDERR_NOT_SUPPORTED;
    }
    header.totalhunks = static_cast<std::uint32_t>(hunks);
    header.hunkcount = header.totalhunks;
    if (header.unitbytes != 0) {
        header.unitcount =
            header.logicalbytes / header.unitbytes + (header.logicalbytes % header.unitbytes != 0 ? 1 : 0);
    }
    if (header.mapoffset < CHD_V5_HEADER_SIZE || header.mapoffset >= file.size()) {
        return CHDERR_INVALID_DATA;
    }

    if (std::any_of(std::begin(header.parentsha1), std::end(header.parentsha1),
                    [](std::uint8_t b) { return b != 0; })) {
        return CHDERR_REQUIRES_PARENT;
    }
    for (const std::uint32_t codec : header.compression) {
        if (codec != CHD_CODEC_NONE && !is_known_codec(codec)) {
            return CHDERR_UNSUPPORTED_FORMAT;
        }
    }
    return CHDERR_NONE;
}

}  // namespace vorn::chd
