#pragma once
// A gzip'd plain sector file read without unpacking it: decompressed as far as a read needs, with
// restart points left along the way so that a read behind the decompressed stretch restarts near
// its sectors instead of at the file's start. Concatenated gzip members read on as one image.
#include "disc/formats/gzip_cursor.h"
#include "disc/formats/sector_image.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace vorn {

// The restart points of one gzip file, kept by its opener beyond the image, so that a later open
// of the same file (the extraction after the disc check) starts where the earlier reads left
// points instead of inflating the file from its start again.
struct GzipRestartIndex {
    std::filesystem::path path;  // the file's identity when its points were left
    std::uint64_t size = 0;
    std::filesystem::file_time_type modified{};
    GzipRestartPoints points;
};

// Null when the file does not begin with a gzip member header. The image keeps its restart points
// in index, which must outlive it: the points already there are used when index describes this
// same file (path, size and modification time), and dropped otherwise.
std::unique_ptr<SectorImage> open_gzip_image(ImageFile file, GzipRestartIndex& index);

}  // namespace vorn
