#pragma once
// Walking an ISO 9660 file system through any source of 2048-byte sectors: the open disc image
// in the launcher, an image held in memory when fuzzing.
#include "disc/disc_sectors.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

// Reads count sectors from first into out (count x 2048 bytes); false on failure.
using SectorReader = std::function<bool(std::uint32_t first, std::uint32_t count, std::span<std::byte> out)>;
// Hands count sectors from first to use as pieces where the source holds them, or read into
// scratch (count x 2048 bytes) where it does not (see disc_read_sectors_in_place); false on
// failure.
using SectorLender = std::function<bool(std::uint32_t first, std::uint32_t count, std::span<std::byte> scratch,
                                        const SectorPiecesHandler& use)>;
// Takes the next piece of an extent's data; false stops the reading.
using PieceHandler = std::function<bool(std::span<const std::byte> piece)>;

// Reads the extent's size in bytes from its first sector on, handing it over in order in pieces
// of at most 1 MiB. False when a sector cannot be read or the handler says stop. Memory use
// stays at one piece whatever size the extent claims.
bool read_extent(const SectorReader& read, DiscExtent extent, const PieceHandler& on_piece);

// The same, handing the extent's data over as pieces where the lender holds them, at most 1 MiB
// of sectors at a time, the last cut at the extent's end; nothing is copied on the way.
bool read_extent_in_place(const SectorLender& lend, DiscExtent extent, const SectorPiecesHandler& on_pieces);

// Reads an extent whole into out; growing out piece by piece, so a size that claims more than
// the image holds fails at the image's end instead of allocating the claim.
bool read_extent_whole(const SectorReader& read, DiscExtent extent, std::string& out);

// The largest directory the lookup reads. A real disc's directories take a few sectors; the
// whole of one is held in memory, so a record that claims more is damage, not a directory.
inline constexpr std::uint32_t kMaxDirectoryBytes = 4u << 20;

// The extent of the file or directory at path below the root directory (see
// normalise_disc_path for the forms of path). Empty when a component is not found, or when a
// directory on the way is larger than kMaxDirectoryBytes.
std::optional<DiscExtent> find_disc_file(const SectorReader& read, DiscExtent root, std::string_view path);

}  // namespace vorn
