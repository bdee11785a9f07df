#pragma once
// An image of compressed blocks (CHD, CSO, ZSO) as a sector image like any other: its sectors
// come out of the read-ahead machinery, whose two workers decode the blocks a sequential reader
// will want next once the reader starts them.
#include "disc/formats/sector_image.h"
#include "disc/read_ahead/block_source.h"
#include "disc/read_ahead/read_ahead_image.h"

#include <cstdint>
#include <memory>

namespace vorn {

// The read-ahead counters of every image of blocks a reader opens, kept for the reader's whole
// life, and whether they are logged: then every 200th successful read call of such an image
// writes them to the log.
struct ReadAheadStatistics {
    bool logged = false;
    ReadAheadCounters counters;
    std::uint64_t read_calls = 0;
};

// Null when source is null or its layout is refused (see ReadAheadImage::open). statistics must
// outlive the image; spin_waits as for ReadAheadImage.
std::unique_ptr<SectorImage> open_block_image(std::unique_ptr<BlockSource> source, ReadAheadStatistics& statistics,
                                              bool spin_waits);

}  // namespace vorn
