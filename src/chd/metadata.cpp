#include "chd/metadata.h"

#include "chd/byte_order.h"

namespace vorn::chd {
namespace {

constexpr std::size_t entry_header_bytes = 16;
// A CD image has an entry per track (99 at most) and a few others; a chain longer than this loops
// or is damage. Each entry walked is a read of the file, and callers look entries up one index
// after another, so the bound is kept small.
constexpr int max_entries = 256;

}  // namespace

chd_error find_metadata(const RandomAccessFile& file, std::uint64_t first_offset, std::uint32_t tag,
                        std::uint32_t index, MetadataEntry& found) {
    std::uint64_t offset = first_offset;
    for (int walked = 0; offset != 0 && walked < max_entries; ++walked) {
        std::uint8_t raw[entry_header_bytes];
        if (offset > file.size() || file.size() - offset < entry_header_bytes) {
            return CHDERR_INVALID_METADATA;
        }
        if (!file.read_at(offset, raw, sizeof raw)) {
            return CHDERR_READ_ERROR;
        }
        MetadataEntry entry;
        entry.tag = read_be32(raw);
        entry.flags = raw[4];
        entry.length = static_cast<std::uint32_t>(read_big_endian(raw + 5, 3));
        entry.payload_offset = offset + entry_header_bytes;
        if (tag == CHDMETATAG_WILDCARD || entry.tag == tag) {
            if (index == 0) {
                if (file.size() - entry.payload_offset < entry.length) {
                    return CHDERR_INVALID_METADATA;
                }
                found = entry;
                return CHDERR_NONE;
            }
            --index;
        }
        offset = read_be64(raw + 8);
    }
    return CHDERR_METADATA_NOT_FOUND;
}

}  // namespace vorn::chd
