#include "disc/iso9660_lookup.h"

#include "disc/iso9660_records.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace vorn {
namespace {

constexpr std::uint32_t kPieceSectors = 512;  // 1 MiB

}  // namespace

bool read_extent(const SectorReader& read, DiscExtent extent, const PieceHandler& on_piece) {
    const SectorLender read_into_scratch = [&read](std::uint32_t first, std::uint32_t count,
                                                   std::span<std::byte> scratch, const SectorPiecesHandler& use) {
        const std::span<const std::byte> sectors = scratch.first(std::size_t{count} * kDiscSectorSize);
        return read(first, count, scratch) && use(SectorPieces(&sectors, 1));
    };
    return read_extent_in_place(read_into_scratch, extent, [&on_piece](SectorPieces pieces) {
        return std::all_of(pieces.begin(), pieces.end(),
                           [&on_piece](std::span<const std::byte> piece) { return on_piece(piece); });
    });
}

bool read_extent_in_place(const SectorLender& lend, DiscExtent extent, const SectorPiecesHandler& on_pieces) {
    const std::uint32_t sectors = extent.size / kDiscSectorSize + (extent.size % kDiscSectorSize != 0 ? 1 : 0);
    // Only a source that does not hold the sectors itself writes into it, so a lending one
    // touches none of its pages.
    const std::size_t scratch_size = std::size_t{std::min(sectors, kPieceSectors)} * kDiscSectorSize;
    const auto scratch = std::make_unique_for_overwrite<std::byte[]>(scratch_size);
    std::uint64_t remaining = extent.size;
    std::vector<std::span<const std::byte>> last_pieces;
    // Passes the pieces on up to the extent's end, where the last sector's tail is cut off.
    const SectorPiecesHandler within_extent = [&](SectorPieces pieces) {
        std::uint64_t whole = 0;
        std::size_t n = 0;
        for (; n < pieces.size() && whole + pieces[n].size() <= remaining; ++n) {
            whole += pieces[n].size();
        }
        if (n == pieces.size()) {
            remaining -= whole;
            return on_pieces(pieces);
        }
        last_pieces.assign(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(n));
        if (remaining > whole) {
            last_pieces.push_back(pieces[n].first(static_cast<std::size_t>(remaining - whole)));
        }
        remaining = 0;
        return last_pieces.empty() || on_pieces(last_pieces);
    };
    for (std::uint32_t done = 0; done < sectors;) {
        const std::uint32_t count = std::min(sectors - done, kPieceSectors);
        if (std::uint64_t{extent.sector} + done + count > (std::uint64_t{1} << 32) ||
            !lend(extent.sector + done, count, std::span(scratch.get(), scratch_size), within_extent)) {
            return false;
        }
        done += count;
    }
    return true;
}

bool read_extent_whole(const SectorReader& read, DiscExtent extent, std::string& out) {
    out.clear();
    return read_extent(read, extent, [&out](std::span<const std::byte> piece) {
        out.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return true;
    });
}

std::optional<DiscExtent> find_disc_file(const SectorReader& read, DiscExtent root, std::string_view path) {
    const std::string normalised = normalise_disc_path(path);
    const std::string_view rest = normalised;
    DiscExtent current = root;
    std::size_t position = 0;
    for (;;) {
        position = rest.find_first_not_of('\\', position);
        if (position == std::string_view::npos) {
            return std::nullopt;  // empty, or ends in a separator
        }
        const std::size_t separator = rest.find('\\', position);
        const std::string_view component = rest.substr(position, separator - position);
        std::string directory;
        if (current.size == 0 || current.size > kMaxDirectoryBytes || !read_extent_whole(read, current, directory)) {
            return std::nullopt;
        }
        const std::optional<DiscExtent> found = find_directory_record(std::as_bytes(std::span(directory)), component);
        if (!found || separator == std::string_view::npos) {
            return found;
        }
        current = *found;
        position = separator;
    }
}

}  // namespace vorn
