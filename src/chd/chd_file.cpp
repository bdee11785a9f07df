// The public functions: an open image is its file and one decompressor per codec slot, owned by
// the chd_file handle, and its checked header and hunk map, shared by the handles on one image.
// Images of versions 3 and 4 are read through the same map entries, with their CRC-32s beside it.
#include "chd/chd.h"

#include "chd/crc16.h"
#include "chd/hunk_codec.h"
#include "chd/hunk_map.h"
#include "chd/image_header.h"
#include "chd/metadata.h"
#include "platform/files.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <zlib.h>

namespace vorn {

// What every handle on one image reads and none changes: built once by chd_open, shared by the
// handles chd_open_shared makes from it, freed with the last of them.
struct ImageLayout {
    std::filesystem::path path;
    std::uint64_t file_size = 0;
    chd_header header{};
    std::vector<chd::HunkEntry> map;
    std::vector<chd::LegacyHunkCrc> legacy_crcs;  // versions 3 and 4 only, one per hunk
};

struct chd_file {
    std::unique_ptr<RandomAccessFile> file;
    ReadWindow hunk_reads;  // chdman writes the hunks one after the other
    std::shared_ptr<const ImageLayout> layout;
    std::array<std::unique_ptr<chd::HunkCodec>, CHD_CODEC_SLOTS> codecs;
    // one compressed hunk, read from the file; grown to the longest met, so that an image of large
    // hunks that compress well costs no more than its compressed hunks
    std::vector<std::uint8_t> compressed;
};

namespace {

// chdman only writes self references to earlier, stored hunks; following a few more steps covers
// any honest chain and stops a looping one.
constexpr int max_self_reference_steps = 16;

chd_error open_file(const std::filesystem::path& path, std::unique_ptr<RandomAccessFile>& file) {
    std::error_code error;
    file = RandomAccessFile::open(path, error);
    if (file == nullptr) {
        return error == std::errc::no_such_file_or_directory ? CHDERR_FILE_NOT_FOUND : CHDERR_INVALID_FILE;
    }
    return CHDERR_NONE;
}

// What chd_open and chd_open_file refuse before they look at any file; source is the file's name
// or the file.
chd_error refused_open(const void* source, int mode, const chd_file* parent, chd_file** chd) {
    if (chd != nullptr) {
        *chd = nullptr;
    }
    if (source == nullptr || chd == nullptr || parent != nullptr) {
        return CHDERR_INVALID_PARAMETER;
    }
    if (mode != CHD_OPEN_READ) {
        return mode == CHD_OPEN_READWRITE ? CHDERR_FILE_NOT_WRITEABLE : CHDERR_INVALID_PARAMETER;
    }
    return CHDERR_NONE;
}

// The decompressors of one handle, for the codecs of its layout.
chd_error make_codecs(chd_file& chd) {
    const chd_header& header = chd.layout->header;
    for (int slot = 0; slot < CHD_CODEC_SLOTS; ++slot) {
        const std::uint32_t codec = header.compression[slot];
        if (codec != CHD_CODEC_NONE) {
            const chd_error result =
                chd::make_hunk_codec(codec, header.hunkbytes, chd.codecs[static_cast<std::size_t>(slot)]);
            if (result != CHDERR_NONE) {
                return result;
            }
        }
    }
    return CHDERR_NONE;
}

chd_error open_image(std::unique_ptr<RandomAccessFile> file, const std::filesystem::path& path, chd_file& chd) {
    auto layout = std::make_shared<ImageLayout>();
    layout->path = path;
    chd.file = std::move(file);
    layout->file_size = chd.file->size();
    chd_error result = chd::read_image_header(*chd.file, layout->header);
    if (result != CHDERR_NONE) {
        return result;
    }
    result = layout->header.version == CHD_HEADER_VERSION
                 ? chd::read_hunk_map(*chd.file, layout->header, layout->map)
                 : chd::read_legacy_hunk_map(*chd.file, layout->header, layout->map, layout->legacy_crcs);
    if (result != CHDERR_NONE) {
        return result;
    }
    chd.layout = std::move(layout);
    return make_codecs(chd);
}

// Whether two headers describe the same image: the fields the layout was built from, and the
// checksums of its data.
bool same_image(const chd_header& a, const chd_header& b) {
    return a.version == b.version && a.totalhunks == b.totalhunks &&
           std::equal(std::begin(a.compression), std::end(a.compression), std::begin(b.compression)) &&
           a.logicalbytes == b.logicalbytes && a.mapoffset == b.mapoffset && a.metaoffset == b.metaoffset &&
           a.hunkbytes == b.hunkbytes && a.unitbytes == b.unitbytes &&
           std::equal(std::begin(a.rawsha1), std::end(a.rawsha1), std::begin(b.rawsha1)) &&
           std::equal(std::begin(a.sha1), std::end(a.sha1), std::begin(b.sha1));
}

chd_error open_sharing(std::shared_ptr<const ImageLayout> layout, chd_file& chd) {
    chd_error result = open_file(layout->path, chd.file);
    if (result != CHDERR_NONE) {
        return result;
    }
    // The file is opened anew, so it may have been replaced since: its header, read again
    // (which allocates nothing), must still be the one the shared map was built from.
    chd_header header;
    result = chd::read_image_header(*chd.file, header);
    if (result != CHDERR_NONE) {
        return result;
    }
    if (chd.file->size() != layout->file_size || !same_image(header, layout->header)) {
        return CHDERR_INVALID_FILE;
    }
    chd.layout = std::move(layout);
    return make_codecs(chd);
}

// A mini hunk: the eight bytes of its entry, big-endian, over and over.
void fill_mini_hunk(std::uint64_t pattern, std::uint8_t* out, std::uint32_t hunk_bytes) {
    std::uint8_t bytes[8];
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        bytes[i] = static_cast<std::uint8_t>(pattern >> (56 - 8 * i));
    }
    for (std::uint32_t at = 0; at < hunk_bytes; ++at) {
        out[at] = bytes[at % sizeof bytes];
    }
}

// Whether a decoded hunk has the checksum its map keeps: the entry's CRC16 in a version 5 image,
// the CRC-32 beside the map in an older one, where an entry may keep none.
bool checksum_matches(const ImageLayout& layout, const chd::HunkEntry& entry, const std::uint8_t* hunk) {
    const std::uint32_t hunk_bytes = layout.header.hunkbytes;
    if (layout.legacy_crcs.empty()) {
        return chd::crc16(hunk, hunk_bytes) == entry.crc;
    }
    const chd::LegacyHunkCrc& crc = layout.legacy_crcs[static_cast<std::size_t>(&entry - layout.map.data())];
    return !crc.present || crc32(0, hunk, hunk_bytes) == crc.value;
}

chd_error read_hunk(chd_file& chd, std::uint32_t hunknum, std::uint8_t* out) {
    const std::uint32_t hunk_bytes = chd.layout->header.hunkbytes;
    const std::vector<chd::HunkEntry>& map = chd.layout->map;
    const chd::HunkEntry* entry = &map[hunknum];
    for (int step = 0; entry->kind == chd::HunkKind::self; ++step) {
        if (step == max_self_reference_steps) {
            return CHDERR_INVALID_DATA;
        }
        entry = &map[static_cast<std::size_t>(entry->offset)];  // checked against the hunk count
    }
    switch (entry->kind) {
        case chd::HunkKind::zero:
            std::memset(out, 0, hunk_bytes);
            return CHDERR_NONE;
        case chd::HunkKind::stored_unchecked:
            return chd.hunk_reads.read_at(*chd.file, entry->offset, out, hunk_bytes) ? CHDERR_NONE : CHDERR_READ_ERROR;
        case chd::HunkKind::stored:
            if (!chd.hunk_reads.read_at(*chd.file, entry->offset, out, hunk_bytes)) {
                return CHDERR_READ_ERROR;
            }
            break;
        case chd::HunkKind::compressed:
            if (chd.compressed.size() < entry->length) {
                chd.compressed.resize(entry->length);  // the map never claims more than a hunk's bytes
            }
            if (!chd.hunk_reads.read_at(*chd.file, entry->offset, chd.compressed.data(), entry->length)) {
                return CHDERR_READ_ERROR;
            }
            if (!chd.codecs[entry->slot]->decode(chd.compressed.data(), entry->length, out, hunk_bytes)) {
                return CHDERR_DECOMPRESSION_ERROR;
            }
            break;
        case chd::HunkKind::mini:
            fill_mini_hunk(entry->offset, out, hunk_bytes);
            break;
        case chd::HunkKind::self:
            return CHDERR_INVALID_DATA;  // resolved above
    }
    return checksum_matches(*chd.layout, *entry, out) ? CHDERR_NONE : CHDERR_DECOMPRESSION_ERROR;
}

}  // namespace

chd_error chd_open(const char* filename, int mode, chd_file* parent, chd_file** chd) {
    if (const chd_error refused = refused_open(filename, mode, parent, chd); refused != CHDERR_NONE) {
        return refused;
    }
    try {
        const std::filesystem::path path = path_from_utf8(filename);
        std::unique_ptr<RandomAccessFile> file;
        const chd_error opened = open_file(path, file);
        return opened != CHDERR_NONE ? opened : chd_open_file(std::move(file), path, mode, parent, chd);
    } catch (const std::bad_alloc&) {
        return CHDERR_OUT_OF_MEMORY;
    }
}

chd_error chd_open_file(std::unique_ptr<RandomAccessFile> file, const std::filesystem::path& path, int mode,
                        chd_file* parent, chd_file** chd) {
    if (const chd_error refused = refused_open(file.get(), mode, parent, chd); refused != CHDERR_NONE) {
        return refused;
    }
    try {
        auto image = std::make_unique<chd_file>();
        const chd_error result = open_image(std::move(file), path, *image);
        if (result == CHDERR_NONE) {
            *chd = image.release();
        }
        return result;
    } catch (const std::bad_alloc&) {
        return CHDERR_OUT_OF_MEMORY;
    }
}

chd_error chd_open_shared(const chd_file* chd, chd_file** another) {
    if (another != nullptr) {
        *another = nullptr;
    }
    if (chd == nullptr || another == nullptr) {
        return CHDERR_INVALID_PARAMETER;
    }
    try {
        auto image = std::make_unique<chd_file>();
        const chd_error result = open_sharing(chd->layout, *image);
        if (result == CHDERR_NONE) {
            *another = image.release();
        }
        return result;
    } catch (const std::bad_alloc&) {
        return CHDERR_OUT_OF_MEMORY;
    }
}

void chd_close(chd_file* chd) { delete chd; }

const chd_header* chd_get_header(const chd_file* chd) { return chd == nullptr ? nullptr : &chd->layout->header; }

chd_error chd_read(chd_file* chd, std::uint32_t hunknum, void* buffer) {
    if (chd == nullptr || buffer == nullptr) {
        return CHDERR_INVALID_PARAMETER;
    }
    if (hunknum >= chd->layout->header.totalhunks) {
        return CHDERR_HUNK_OUT_OF_RANGE;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    chd_error result = CHDERR_OUT_OF_MEMORY;
    try {
        result = read_hunk(*chd, hunknum, out);
    } catch (const std::bad_alloc&) {
        // the compressed hunk's buffer could not grow: this hunk fails, the handle stays usable
    }
    if (result != CHDERR_NONE) {
        std::memset(out, 0, chd->layout->header.hunkbytes);  // never hand out bytes of a hunk that failed
    }
    return result;
}

chd_error chd_get_metadata(chd_file* chd, std::uint32_t searchtag, std::uint32_t searchindex, void* output,
                           std::uint32_t outputlen, std::uint32_t* resultlen, std::uint32_t* resulttag,
                           std::uint8_t* resultflags) {
    if (chd == nullptr || (output == nullptr && outputlen != 0)) {
        return CHDERR_INVALID_PARAMETER;
    }
    chd::MetadataEntry entry;
    const chd_error result =
        chd::find_metadata(*chd->file, chd->layout->header.metaoffset, searchtag, searchindex, entry);
    if (result != CHDERR_NONE) {
        return result;
    }
    const std::uint32_t copied = std::min(outputlen, entry.length);
    if (copied > 0 && !chd->file->read_at(entry.payload_offset, output, copied)) {
        return CHDERR_READ_ERROR;
    }
    if (resultlen != nullptr) {
        *resultlen = entry.length;
    }
    if (resulttag != nullptr) {
        *resulttag = entry.tag;
    }
    if (resultflags != nullptr) {
        *resultflags = entry.flags;
    }
    return CHDERR_NONE;
}

}  // namespace vorn
