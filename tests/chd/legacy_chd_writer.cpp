#include "legacy_chd_writer.h"

#include "chd/byte_order.h"
#include "chd/chd.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <zlib.h>

namespace vorn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t no_crc_flag = 0x10;
constexpr std::uint32_t checksummed_metadata = 0x01;

void put(Bytes& bytes, std::size_t offset, std::size_t count, std::uint64_t value) {
    write_big_endian(&bytes[offset], count, value);
}

// Raw deflate, as the zlib codec stores hunks; empty when it does not fit in limit bytes.
Bytes deflate_raw(const Bytes& hunk, std::size_t limit) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    Bytes out(limit);
    stream.next_in = const_cast<Bytef*>(hunk.data());
    stream.avail_in = static_cast<uInt>(hunk.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : Bytes{};
}

bool is_one_value_repeated(const Bytes& hunk) {
    for (std::size_t i = 8; i < hunk.size(); ++i) {
        if (hunk[i] != hunk[i % 8]) {
            return false;
        }
    }
    return hunk.size() >= 8;
}

struct MapEntry {
    std::uint64_t offset = 0;  // of the data, or the mini value, or a hunk number
    std::uint32_t crc = 0;
    std::uint32_t length = 0;
    std::uint32_t flags = 0;
    Bytes data;
};

}  // namespace

LegacyImage write_legacy_chd(const LegacyImageRecipe& recipe) {
    const std::uint32_t hunk_bytes = recipe.hunk_bytes;
    const auto hunks = static_cast<std::uint32_t>((recipe.data.size() + hunk_bytes - 1) / hunk_bytes);
    LegacyImage image;
    image.header_bytes = recipe.version == 3 ? 120 : 108;

    std::vector<MapEntry> entries(hunks);
    std::vector<Bytes> stored_hunks(hunks);
    for (std::uint32_t h = 0; h < hunks; ++h) {
        Bytes hunk(hunk_bytes, 0);
        const std::size_t start = std::size_t{h} * hunk_bytes;
        std::copy_n(recipe.data.begin() + static_cast<std::ptrdiff_t>(start),
                    std::min<std::size_t>(hunk_bytes, recipe.data.size() - start), hunk.begin());
        MapEntry& entry = entries[h];
        entry.crc = static_cast<std::uint32_t>(crc32(0, hunk.data(), static_cast<uInt>(hunk.size())));
        LegacyEntryType type;
        const auto earlier = std::find(stored_hunks.begin(), stored_hunks.begin() + h, hunk);
        if (recipe.from_parent.contains(h)) {
            type = LegacyEntryType::parent;
            entry.offset = h;
        } else if (is_one_value_repeated(hunk)) {
            type = LegacyEntryType::mini;
            entry.offset = read_be64(hunk.data());
        } else if (earlier != stored_hunks.begin() + h) {
            type = LegacyEntryType::self;
            entry.offset = static_cast<std::uint64_t>(earlier - stored_hunks.begin());
        } else {
            entry.data = recipe.zlib ? deflate_raw(hunk, hunk_bytes - 1) : Bytes{};
            type = entry.data.empty() ? LegacyEntryType::uncompressed : LegacyEntryType::compressed;
            if (entry.data.empty()) {
                entry.data = hunk;
            }
            entry.length = static_cast<std::uint32_t>(entry.data.size());
            stored_hunks[h] = hunk;
        }
        entry.flags = static_cast<std::uint32_t>(type) | (recipe.without_crc.contains(h) ? no_crc_flag : 0);
        image.types.push_back(type);
    }

    Bytes& out = image.bytes;
    out.resize(image.header_bytes + (std::size_t{hunks} + 1) * 16);
    std::memcpy(out.data(), "MComprHD", 8);
    put(out, 8, 4, image.header_bytes);
    put(out, 12, 4, recipe.version);
    put(out, 16, 4, recipe.from_parent.empty() ? 0 : 1);  // flags: has a parent
    put(out, 20, 4, recipe.zlib ? 1 : 0);
    put(out, 24, 4, hunks);
    put(out, 28, 8, recipe.data.size());
    put(out, recipe.version == 3 ? 76 : 44, 4, hunk_bytes);
    std::memcpy(&out[image.map_entry(hunks)], "EndOfListCookie", 16);

    // The metadata chain, each entry linked to the next.
    if (!recipe.metadata.empty()) {
        put(out, 36, 8, out.size());
    }
    for (std::size_t i = 0; i < recipe.metadata.size(); ++i) {
        const LegacyMetadata& meta = recipe.metadata[i];
        const std::size_t at = out.size();
        out.resize(at + 16 + meta.payload.size());
        put(out, at, 4, meta.tag);
        put(out, at + 4, 1, checksummed_metadata);
        put(out, at + 5, 3, meta.payload.size());
        put(out, at + 8, 8, i + 1 < recipe.metadata.size() ? out.size() : 0);
        std::memcpy(&out[at + 16], meta.payload.data(), meta.payload.size());
    }

    for (std::uint32_t h = 0; h < hunks; ++h) {
        MapEntry& entry = entries[h];
        if (!entry.data.empty()) {
            entry.offset = out.size();
            out.insert(out.end(), entry.data.begin(), entry.data.end());
        }
        const std::size_t at = image.map_entry(h);
        put(out, at, 8, entry.offset);
        put(out, at + 8, 4, recipe.without_crc.contains(h) ? 0 : entry.crc);
        put(out, at + 12, 2, entry.length & 0xFFFF);
        put(out, at + 14, 1, entry.length >> 16);
        put(out, at + 15, 1, entry.flags);
    }
    return image;
}

LegacyMetadata dvd_metadata() { return {DVD_METADATA_TAG, std::string(1, '\0')}; }

LegacyMetadata cd_track_metadata_v2(std::uint32_t frames) {
    return {CDROM_TRACK_METADATA2_TAG, "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:" + std::to_string(frames) +
                                           " PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0" + std::string(1, '\0')};
}

LegacyMetadata cd_track_metadata_v1(std::uint32_t frames) {
    return {CDROM_TRACK_METADATA_TAG,
            "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:" + std::to_string(frames) + std::string(1, '\0')};
}

std::vector<std::uint8_t> as_cd_frames(const std::vector<std::uint8_t>& sectors) {
    constexpr std::size_t sector = 2048;
    constexpr std::size_t frame = 2448;
    std::vector<std::uint8_t> frames(sectors.size() / sector * frame, 0);
    for (std::size_t s = 0; s < sectors.size() / sector; ++s) {
        std::copy_n(sectors.begin() + static_cast<std::ptrdiff_t>(s * sector), sector,
                    frames.begin() + static_cast<std::ptrdiff_t>(s * frame));
    }
    return frames;
}

}  // namespace vorn::test
