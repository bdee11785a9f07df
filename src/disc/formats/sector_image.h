#pragma once
// An open disc image of any kind, as what it gives: 2048-byte user-data sectors. And the file an
// image is opened from.
#include "disc/disc_sectors.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace vorn {

class SectorImage {
public:
    SectorImage() = default;
    SectorImage(const SectorImage&) = delete;
    SectorImage& operator=(const SectorImage&) = delete;
    virtual ~SectorImage() = default;

    // Copies count sectors from first_sector into out (count x 2048 bytes). False for a sector
    // beyond the image or when the image cannot give it.
    virtual bool read_sectors(std::uint32_t first_sector, std::uint32_t count, std::byte* out) = 0;

    // The same sectors handed to use as pieces of the memory they lie in, valid until use returns
    // (see disc_read_sectors_in_place). An image that keeps no decoded sectors reads them into
    // scratch (count x 2048 bytes) and hands that over; false as read_sectors, or use's false.
    virtual bool read_sectors_in_place(std::uint32_t first_sector, std::uint32_t count, std::span<std::byte> scratch,
                                       const SectorPiecesHandler& use) {
        if (!read_sectors(first_sector, count, scratch.data())) {
            return false;
        }
        const std::span<const std::byte> sectors = scratch.first(std::size_t{count} * kDiscSectorSize);
        return count == 0 || use(SectorPieces(&sectors, 1));
    }

    // The most bytes the image can give, when its file bounds that below what any disc holds (a
    // compressed file can expand only so far): no extent that ends beyond can be read.
    [[nodiscard]] virtual std::uint64_t size_limit() const { return UINT64_MAX; }

    // Starts the threads that decode ahead of a sequential reader, for a kind that has them (an
    // image of compressed blocks); nothing for the others. Called at most once, after the image
    // proved to hold a volume: only then are the threads worth their handles.
    virtual void start_read_ahead() {}
};

// What opening an image of any kind gives.
struct ImageOpening {
    std::unique_ptr<SectorImage> image;  // null when the image cannot be opened
    // When the image spans several files and is sound but for one that is missing or ends too
    // soon (a cue sheet's track file): that file's name, as the image writes it. Empty otherwise.
    std::string unreadable_part;
};

// A disc image's file as its opener is handed it: opened once, by whoever opens the image.
struct ImageFile {
    std::unique_ptr<RandomAccessFile> file;  // never null
    // Where it was opened, for a kind that opens it again (a handle for each read-ahead worker)
    // or the files beside it (a cue sheet's track files).
    std::filesystem::path path;
};

// Empty when no regular file can be opened at path.
inline std::optional<ImageFile> open_image_file(const std::filesystem::path& path) {
    std::error_code error;
    std::unique_ptr<RandomAccessFile> file = RandomAccessFile::open(path, error);
    if (!file) {
        return std::nullopt;
    }
    return ImageFile{.file = std::move(file), .path = path};
}

}  // namespace vorn
