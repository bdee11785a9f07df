#pragma once
// Compressed ISO images as blocks for the read-ahead machinery: CSO (version 1, raw deflate
// blocks; version 2, deflate or LZ4 blocks) and ZSO (LZ4 blocks). A 24-byte header, an index
// of (blocks + 1) little-endian u32 entries, then the blocks, each compressed on its own or
// stored as it is.
#include "disc/formats/sector_image.h"
#include "disc/read_ahead/block_source.h"

#include <memory>

namespace vorn {

// Which header magic the extension promises: "CISO" or "ZISO".
enum class CompressedIsoKind { cso, zso };

// Null when the file's header is not one of kind's, or promises more than a disc's worth of data
// or a block size outside 2 KiB to 1 MiB (powers of two), or an index larger than the file. The
// index entries are checked block by block as they are read: a block whose entries point
// backwards or past the file's end, or whose data does not decode to exactly its size, fails its
// read. Each worker's decoder opens the file again at its path.
std::unique_ptr<BlockSource> open_compressed_iso_blocks(ImageFile file, CompressedIsoKind kind);

}  // namespace vorn
