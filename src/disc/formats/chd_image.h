#pragma once
// A CHD disc image as blocks for the read-ahead machinery: its hunks, decoded through one
// handle per thread.
#include "disc/read_ahead/block_source.h"

#include <memory>
#include <string>

namespace vorn {

// Opens the CHD image at path (UTF-8); null when it does not open. Its layout comes from its
// DVD or CD metadata, else from its unit size.
std::unique_ptr<BlockSource> open_chd_blocks(const std::string& path);

}  // namespace vorn
