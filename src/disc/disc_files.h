#pragma once
// Finding and reading files in the ISO 9660 file system of the image open in a disc reader.
// Names are compared without regard to letter case or version suffix (;1). Nothing is kept
// between calls.
#include "disc/disc_reader.h"
#include "disc/iso9660_lookup.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// The extent of the file or directory at path: a root file name such as "SYSTEM.CNF", the
// boot-line form "cdrom0:\SCUS_930.16;1", or a path through directories with '\' or '/'.
// False when any component is missing or no image is open.
bool disc_find_file(DiscReader& reader, std::string_view path, DiscExtent& found);

// The whole file at path, exactly as long as the file. False when it is missing, empty, larger
// than max_size or beyond what the image can hold (nothing of it is read then), or unreadable.
bool disc_read_file(DiscReader& reader, std::string_view path, std::string& out, std::uint32_t max_size = UINT32_MAX);

// Streams an extent of the open image in order, at most 1 MiB of sectors at a time, as pieces of
// the memory the reader holds them in (see disc_read_sectors_in_place); false at once for an
// extent beyond what the image can hold (disc_can_hold).
bool disc_read_extent(DiscReader& reader, DiscExtent extent, const SectorPiecesHandler& on_pieces);

}  // namespace vorn
