#pragma once
// Copying the five files the builder needs out of the open disc image.
#include "disc/disc_reader.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vorn {

// The free space that extract_disc_files into folder needs at its height, from the sizes the
// image's directory gives: each file is written in full beside the one it replaces, which is
// freed only once the new one is in place. Counts the files up to the first one the extraction
// would fail on, which it then writes nothing of.
std::uint64_t extraction_space_needed(DiscReader& reader, const std::filesystem::path& folder);

// Copies SYSTEM.CNF, the boot file it names and the three game archives from the image open in
// reader into folder (created with its parents), each written atomically under its disc name.
// Stops at the first failure with false and the user's message in message; files copied
// before it stay. The image stays open.
bool extract_disc_files(DiscReader& reader, const std::filesystem::path& folder, std::string& message);

}  // namespace vorn
