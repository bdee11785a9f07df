#include "chd/hunk_map.h"

#include "chd/bit_reader.h"
#include "chd/byte_order.h"
#include "chd/crc16.h"
#include "chd/huffman_decoder.h"

#include <array>

namespace vorn::chd {
namespace {

// Entry types of the compressed map's first pass. 0-3 are codec slots.
enum MapType : std::uint8_t {
    type_stored = 4,
    type_self = 5,
    type_parent = 6,
    type_run_small = 7,   // repeat the last type, 3 to 18 hunks
    type_run_large = 8,   // repeat the last type, 19 to 274 hunks
    type_self_same = 9,   // self reference to the same hunk as the last one
    type_self_next = 10,  // self reference to the hunk after the last one
    type_parent_self = 11,
    type_parent_same = 12,
    type_parent_next = 13,
};

constexpr std::size_t compressed_map_header_bytes = 16;

bool lies_in_file(const RandomAccessFile& file, std::uint64_t offset, std::uint64_t length) {
    return offset <= file.size() && length <= file.size() - offset;
}

chd_error read_uncompressed_map(const RandomAccessFile& file, const chd_header& header, std::vector<HunkEntry>& map) {
    const std::uint64_t map_bytes = std::uint64_t{header.totalhunks} * 4;
    if (!lies_in_file(file, header.mapoffset, map_bytes)) {
        return CHDERR_INVALID_FILE;
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(map_bytes));
    if (!file.read_at(header.mapoffset, raw.data(), raw.size())) {
        return CHDERR_READ_ERROR;
    }
    map.resize(header.totalhunks);
    for (std::uint32_t hunk = 0; hunk < header.totalhunks; ++hunk) {
        const std::uint32_t block = read_be32(&raw[std::size_t{hunk} * 4]);
        HunkEntry& entry = map[hunk];
        if (block == 0) {
            entry.kind = HunkKind::zero;  // never written, and there is no parent to fall back on
            continue;
        }
        entry.kind = HunkKind::stored_unchecked;
        entry.offset = std::uint64_t{block} * header.hunkbytes;
        entry.length = header.hunkbytes;
        if (!lies_in_file(file, entry.offset, entry.length)) {
            return CHDERR_INVALID_FILE;
        }
    }
    return CHDERR_NONE;
}

// Pass one of the compressed map: one type per hunk, with runs of the previous type.
bool read_map_types(BitReader& bits, std::uint32_t hunks, std::vector<std::uint8_t>& types) {
    HuffmanDecoder code(16, 8);
    if (!code.import_tree_rle(bits)) {
        return false;
    }
    types.resize(hunks);
    std::uint8_t last = 0;
    std::uint32_t repeat = 0;
    for (std::uint32_t hunk = 0; hunk < hunks; ++hunk) {
        if (repeat > 0) {
            types[hunk] = last;
            --repeat;
            continue;
        }
        const std::uint32_t value = code.decode_one(bits);
        if (value == type_run_small || value == type_run_large) {
            // The run's length is one or two more symbols; the run includes this hunk.
            const std::uint32_t first = code.decode_one(bits);
            const std::uint32_t second = value == type_run_large ? code.decode_one(bits) : 0;
            if (first == HuffmanDecoder::invalid_symbol || second == HuffmanDecoder::invalid_symbol) {
                return false;
            }
            repeat = value == type_run_small ? first + 2 : 16 * first + second + 18;
            types[hunk] = last;
        } else if (value != HuffmanDecoder::invalid_symbol) {
            types[hunk] = last = static_cast<std::uint8_t>(value);
        } else {
            return false;
        }
    }
    return !bits.overflowed();
}

// The map's CRC covers a 12-byte record per entry: type, 24-bit length, 48-bit offset (a hunk
// number for self references), CRC. The records are gathered 64 at a time and their CRC taken
// over all of them: twelve bytes are too few for the folding CRC, which would otherwise be most
// of the time an image takes to open.
class MapRecordCrc {
public:
    void add(std::uint8_t type, const HunkEntry& entry) {
        if (used_ == buffer_.size()) {
            flush();
        }
        std::uint8_t* record = buffer_.data() + used_;
        record[0] = type;
        write_big_endian(record + 1, 3, entry.length);
        write_big_endian(record + 4, 6, entry.offset);
        write_big_endian(record + 10, 2, entry.crc);
        used_ += kRecordBytes;
    }

    std::uint16_t finish() {
        flush();
        return crc_;
    }

private:
    static constexpr std::size_t kRecordBytes = 12;

    void flush() {
        crc_ = crc16(buffer_.data(), used_, crc_);
        used_ = 0;
    }

    std::array<std::uint8_t, kRecordBytes * 64> buffer_{};
    std::size_t used_ = 0;
    std::uint16_t crc_ = crc16_initial;
};

chd_error read_compressed_map(const RandomAccessFile& file, const chd_header& header, std::vector<HunkEntry>& map) {
    std::uint8_t map_header[compressed_map_header_bytes];
    if (!lies_in_file(file, header.mapoffset, sizeof map_header)) {
        return CHDERR_INVALID_FILE;
    }
    if (!file.read_at(header.mapoffset, map_header, sizeof map_header)) {
        return CHDERR_READ_ERROR;
    }
    const std::uint32_t stream_bytes = read_be32(map_header);
    const std::uint64_t first_offset = read_big_endian(map_header + 4, 6);
    const auto expected_crc = static_cast<std::uint16_t>(read_big_endian(map_header + 10, 2));
    const int length_bits = map_header[12];
    const int self_bits = map_header[13];
    if (length_bits > 32 || self_bits > 32) {
        return CHDERR_INVALID_DATA;
    }
    if (!lies_in_file(file, header.mapoffset + sizeof map_header, stream_bytes)) {
        return CHDERR_INVALID_FILE;
    }
    std::vector<std::uint8_t> stream(stream_bytes);
    if (!file.read_at(header.mapoffset + sizeof map_header, stream.data(), stream.size())) {
        return CHDERR_READ_ERROR;
    }

    BitReader bits(stream.data(), stream.size());
    std::vector<std::uint8_t> types;
    if (!read_map_types(bits, header.totalhunks, types)) {
        return CHDERR_INVALID_DATA;
    }

    // Pass two, in the same bitstream: each type's fields. Stored data follows in hunk order from
    // the first data offset, so offsets are a running sum of the lengths.
    map.resize(header.totalhunks);
    std::uint64_t offset = first_offset;
    std::uint64_t last_self = 0;
    MapRecordCrc crc;
    for (std::uint32_t hunk = 0; hunk < header.totalhunks; ++hunk) {
        HunkEntry& entry = map[hunk];
        std::uint8_t record_type = types[hunk];
        switch (types[hunk]) {
            case 0:
            case 1:
            case 2:
            case 3:
                entry.kind = HunkKind::compressed;
                entry.slot = types[hunk];
                entry.length = bits.read(length_bits);
                entry.crc = static_cast<std::uint16_t>(bits.read(16));
                if (header.compression[entry.slot] == CHD_CODEC_NONE || entry.length > header.hunkbytes) {
                    return CHDERR_INVALID_DATA;
                }
                break;
            case type_stored:
                entry.kind = HunkKind::stored;
                entry.length = header.hunkbytes;
                entry.crc = static_cast<std::uint16_t>(bits.read(16));
                break;
            case type_self:
            case type_self_same:
            case type_self_next:
                if (types[hunk] == type_self) {
                    last_self = bits.read(self_bits);
                } else if (types[hunk] == type_self_next) {
                    ++last_self;
                }
                entry.kind = HunkKind::self;
                entry.offset = last_self;
                record_type = type_self;
                if (last_self >= header.totalhunks) {
                    return CHDERR_INVALID_DATA;
                }
                break;
            case type_parent:
            case type_parent_self:
            case type_parent_same:
            case type_parent_next:
                return CHDERR_REQUIRES_PARENT;
            default:
                return CHDERR_INVALID_DATA;
        }
        if (entry.kind == HunkKind::compressed || entry.kind == HunkKind::stored) {
            entry.offset = offset;
            if (!lies_in_file(file, offset, entry.length)) {
                return CHDERR_INVALID_FILE;  // the file ends before this hunk's data
            }
            offset += entry.length;
        }
        crc.add(record_type, entry);
    }
    if (bits.overflowed()) {
        return CHDERR_INVALID_DATA;
    }
    if (crc.finish() != expected_crc) {
        return CHDERR_DECOMPRESSION_ERROR;
    }
    return CHDERR_NONE;
}

}  // namespace

chd_error read_hunk_map(const RandomAccessFile& file, const chd_header& header, std::vector<HunkEntry>& map) {
    map.clear();
    const chd_error result = header.compression[0] == CHD_CODEC_NONE ? read_uncompressed_map(file, header, map)
                                                                     : read_compressed_map(file, header, map);
    if (result != CHDERR_NONE) {
        map.clear();
    }
    return result;
}

}  // namespace vorn::chd
