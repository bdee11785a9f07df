#pragma once
// The disc image reader: the 2048-byte user-data sectors of an image of any of the kinds in
// image_kinds.h (plain sector files, gzip'd ones, raw CD dumps with or without a cue sheet or
// Nero's track table, images of compressed blocks whose blocks two read-ahead threads decode
// ahead of a sequential reader). The launcher makes one reader for its run and hands it to
// everything that reads the disc. At most one image is open in it at a time. The operations may
// be called from any thread; they never overlap.
#include "disc/disc_sectors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace vorn {

class SectorImage;
struct ImageFile;
struct ImageKindRow;

// What the reader takes from the process, decided once by whoever makes the reader.
struct DiscReaderSettings {
    // Every 200th successful read call of an image with read-ahead logs its counters
    // (VORN_CHDSTAT present).
    bool statistics_wanted = false;
    // The CHD reading threads spin briefly before they sleep (see spinning_pays).
    bool spin_waits = false;
    // An image of compressed blocks gets its read-ahead workers once it proved to hold a volume
    // (VORN_CHD_NOPREFETCH absent); without them the reading thread decodes every block itself.
    bool read_ahead = true;
};

// The settings for this process: its environment and the processors it may use.
DiscReaderSettings disc_reader_settings_of_this_process();

class DiscReader {
public:
    explicit DiscReader(DiscReaderSettings settings);
    ~DiscReader();
    DiscReader(const DiscReader&) = delete;
    DiscReader& operator=(const DiscReader&) = delete;

private:
    friend bool disc_open(DiscReader& reader, const std::string& path);
    friend bool disc_read_sectors(DiscReader& reader, std::uint32_t first_sector, std::uint32_t count,
                                  std::span<std::byte> out);
    friend bool disc_read_sectors_in_place(DiscReader& reader, std::uint32_t first_sector, std::uint32_t count,
                                           std::span<std::byte> scratch, const SectorPiecesHandler& use);
    friend void disc_close(DiscReader& reader);
    friend DiscExtent disc_root_directory(DiscReader& reader);
    friend bool disc_can_hold(DiscReader& reader, DiscExtent extent);
    friend std::string disc_unreadable_part(DiscReader& reader);

    // disc_open under the API lock, which may throw std::bad_alloc.
    bool open_image(const std::string& path);
    // Opens file as an image of kind; its root directory when it holds an ISO 9660 volume.
    std::optional<DiscExtent> open_as(const ImageKindRow& kind, ImageFile file);

    const DiscReaderSettings settings_;
    // Held for the whole of every operation; recursive because disc_open reads and closes.
    std::recursive_mutex api_lock_;
    // What the images refer to while they are open and keep after they close: the restart points
    // of the last gzip image opened, for the next open of the same file, and the read-ahead
    // statistics of the reader's whole life. Declared before image_, so that it outlives it.
    struct KeptByImages;
    const std::unique_ptr<KeptByImages> kept_;
    // The open image, or null. When it has read-ahead threads, its destructor joins them: none
    // outlives the reader.
    std::unique_ptr<SectorImage> image_;
    DiscExtent root_directory_;
    std::string unreadable_part_;  // see disc_unreadable_part
};

// Closes any open image and opens the one at path (UTF-8), of the kind its extension names in any
// letter case (image_kinds.h); a file whose extension names no kind is a plain sector file, and a
// plain one that is not of 2048-byte sectors is read as a raw dump. True when it is open and
// carries an ISO 9660 volume; on false no image is open. An allocation failure while opening
// counts as an image that does not open; one while reading closes the image and fails the read.
bool disc_open(DiscReader& reader, const std::string& path);

// Fills out with count consecutive user-data sectors from first_sector. True when all were
// read; false with no image open (even for count 0), for a sector beyond the image, a read or
// decode failure, or an out smaller than count x 2048 bytes.
bool disc_read_sectors(DiscReader& reader, std::uint32_t first_sector, std::uint32_t count, std::span<std::byte> out);

// The same sectors handed to use, in order, in one or more calls, each with the next pieces of
// memory that hold them, valid until that call returns: where the image keeps decoded blocks, the
// pieces lie in its cache and nothing is copied; any other image is read into scratch, which must
// hold count x 2048 bytes, and scratch is handed over. False as disc_read_sectors, or once use
// returns false. use must not throw.
bool disc_read_sectors_in_place(DiscReader& reader, std::uint32_t first_sector, std::uint32_t count,
                                std::span<std::byte> scratch, const SectorPiecesHandler& use);

// Stops the read-ahead threads, empties the cache and closes the image. Safe when none is open.
void disc_close(DiscReader& reader);

// The ISO 9660 root directory of the image that the last successful disc_open opened.
DiscExtent disc_root_directory(DiscReader& reader);

// Whether the open image can hold the whole extent: false when the extent ends beyond the most
// its file can give (a gzip'd image can expand only so far), so that it is refused without
// reading up to it.
bool disc_can_hold(DiscReader& reader, DiscExtent extent);

// After a failed disc_open of an image that spans several files (a cue sheet and its track
// files): the file, as the image names it, that is missing or cut short. Empty after any other
// outcome.
std::string disc_unreadable_part(DiscReader& reader);

}  // namespace vorn
