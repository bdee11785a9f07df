/*
 * Joins the disc reader to the ISO 9660 lookup. Each call wraps the reader in a callback through
 * which the lookup and extent code fetch their sectors. A read by path finds the extent first,
 * then checks it, then loads it.
 */
#include "disc/disc_files.h"

namespace vorn {
namespace {

SectorReader sectors_of(DiscReader& reader) {
    // The callback holds the reader by reference, so it must not outlive it.
    return [&reader](std::uint32_t first, std::uint32_t count, std::span<std::byte> out) {
        return disc_read_sectors(reader, first, count, out);
    };
}

}  // namespace

bool disc_find_file(DiscReader& reader, std::string_view path, DiscExtent& found) {
    const std::optional<DiscExtent> extent = find_disc_file(sectors_of(reader), disc_root_directory(reader), path);
    if (!extent) {
        return false;
    }
    found = *extent;
    return true;
}

bool disc_read_file(DiscReader& reader, std::string_view path, std::string& out, std::uint32_t max_size) {
    DiscExtent extent;
    // The checks run left to right before the read: a record claiming 3 GB is refused against a 64
    // KB limit before out is filled.
    return disc_find_file(reader, path, extent) && extent.size > 0 && extent.size <= max_size &&
           disc_can_hold(reader, extent) && read_extent_whole(sectors_of(reader), extent, out);
}

bool disc_read_extent(DiscReader& reader, DiscExtent extent, const SectorPiecesHandler& on_pieces) {
    const SectorLender lend = [&reader](std::uint32_t first, std::uint32_t count, std::span<std::byte> scratch,
                                        const SectorPiecesHandler& use) {
        return disc_read_sectors_in_place(reader, first, count, scratch, use);
    };
    return disc_can_hold(reader, extent) && read_extent_in_place(lend, extent, on_pieces);
}

}  // namespace vorn
