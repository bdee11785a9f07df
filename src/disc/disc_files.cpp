#include "disc/disc_files.h"

namespace vorn {
namespace {

const SectorReader& open_image_sectors() {
    static const SectorReader reader = [](std::uint32_t first, std::uint32_t count, std::span<std::byte> out) {
        return disc_read_sectors(first, count, out);
    };
    return reader;
}

}  // namespace

bool disc_find_file(std::string_view path, DiscExtent& found) {
    const std::optional<DiscExtent> extent = find_disc_file(open_image_sectors(), disc_root_directory(), path);
    if (!extent) {
        return false;
    }
    found = *extent;
    return true;
}

bool disc_read_file(std::string_view path, std::string& out) {
    DiscExtent extent;
    return disc_find_file(path, extent) && extent.size > 0 && read_extent_whole(open_image_sectors(), extent, out);
}

bool disc_read_extent(DiscExtent extent, const PieceHandler& on_piece) {
    return read_extent(open_image_sectors(), extent, on_piece);
}

}  // namespace vorn
