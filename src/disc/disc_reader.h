#pragma once
// The one disc image reader of the process: 2048-byte user-data sectors of a plain .iso image or
// of a CHD image, whose hunks two read-ahead threads decode ahead of a sequential reader. At most
// one image is open at a time. The operations may be called from any thread; they never overlap.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vorn {

inline constexpr std::uint32_t kDiscSectorSize = 2048;

// A file's or directory's first sector and its size in bytes.
struct DiscExtent {
    std::uint32_t sector = 0;
    std::uint32_t size = 0;
};

// Closes any open image and opens the one at path (UTF-8): a CHD image when the extension is
// ".chd" in any case, otherwise a plain sector file. True when it is open and carries an
// ISO 9660 volume; on false no image is open.
bool disc_open(const std::string& path);

// Fills out with count consecutive user-data sectors from first_sector. True when all were
// read; false with no image open (even for count 0), for a sector beyond the image, a read or
// decode failure, or an out smaller than count x 2048 bytes.
bool disc_read_sectors(std::uint32_t first_sector, std::uint32_t count, std::span<std::byte> out);

// Stops the read-ahead threads, empties the cache and closes the image. Safe when none is open.
void disc_close();

// The ISO 9660 root directory of the image that the last successful disc_open opened.
DiscExtent disc_root_directory();

}  // namespace vorn
