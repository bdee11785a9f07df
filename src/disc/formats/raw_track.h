#pragma once
// A data track stored as CD sectors of any of the sizes dumping tools write, one after another
// in a file: the 2048 user bytes alone, 2336-byte mode 2 sectors, raw 2352-byte sectors, or raw
// sectors with 96 bytes of subchannel (2448). Plain sector files and raw dumps are one such
// track filling their file; cue sheets and Nero images come down to one too.
#include "disc/formats/sector_image.h"
#include "platform/files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace vorn {

struct TrackLayout {
    std::uint64_t start = 0;             // the byte in the file where the track's sector 0 starts
    std::uint64_t sectors = 0;           // how many whole sectors the track holds
    std::uint32_t sector_size = 0;       // bytes of one stored sector
    std::uint32_t user_data_offset = 0;  // where the 2048 user bytes start inside one
};

// The sector sizes that dumps are written with, the plain 2048 first.
inline constexpr std::uint32_t kDumpSectorSizes[] = {2048, 2336, 2352, 2448};

// The layout whose sector 16 holds a primary volume descriptor ("\x01CD001"), trying each of
// sector_sizes with user data at 0, 8, 16 and 24 bytes, for a track from start up to end (a
// byte position in file). Empty when none fits.
std::optional<TrackLayout> probe_track_layout(const RandomAccessFile& file, std::uint64_t start, std::uint64_t end,
                                              std::span<const std::uint32_t> sector_sizes);

// The track's user-data sectors as an image. A read past the track's last sector fails.
std::unique_ptr<SectorImage> open_raw_track(std::unique_ptr<RandomAccessFile> file, const TrackLayout& layout);

// A plain sector file: the user-data sectors alone, back to back from its first byte.
std::unique_ptr<SectorImage> open_plain_image(std::unique_ptr<RandomAccessFile> file);

// A file of raw or cooked CD sectors and nothing else (a raw dump, or a file named as a plain
// one that is not of 2048-byte sectors), whose layout is found by looking for the volume
// descriptor. Null when no sector layout puts one in sector 16.
std::unique_ptr<SectorImage> open_raw_image(std::unique_ptr<RandomAccessFile> file);

}  // namespace vorn
