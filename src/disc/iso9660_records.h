#pragma once
// The ISO 9660 structures the reader looks at: the primary volume descriptor's root directory
// and the file records of a directory. Pure functions over bytes, safe on any input.
#include "disc/disc_sectors.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

// The root directory of a primary volume descriptor (sector 16 of the image): its standard
// identifier must be "CD001". Empty for a sector that is not one or is shorter than 2048 bytes.
std::optional<DiscExtent> primary_volume_root(std::span<const std::byte> descriptor);

// The number of sectors the volume of a primary volume descriptor spans (its volume space size).
// Empty for a sector that is not one.
std::optional<std::uint32_t> primary_volume_sectors(std::span<const std::byte> descriptor);

// The extent of the record named `name` (compared in ASCII upper case, without the version
// after ';') in a directory's data. Empty when no record matches.
std::optional<DiscExtent> find_directory_record(std::span<const std::byte> directory, std::string_view name);

// A path as the lookup walks it: without a device prefix up to the first ':' and a version from
// the first ';', with '\' as the only separator.
std::string normalise_disc_path(std::string_view path);

}  // namespace vorn
