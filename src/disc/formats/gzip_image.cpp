#include "disc/formats/gzip_image.h"

#include "disc/disc_sectors.h"
#include "disc/formats/gzip_cursor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <system_error>

namespace vorn {
namespace {

// Deflate data expands at most 1032 times (a 258-byte match in two bits), so no gzip file gives
// more than this many bytes for each byte of its own, headers and trailers included.
constexpr std::uint64_t kMostInflatedPerByte = 1032;

class GzipImage final : public SectorImage {
public:
    GzipImage(std::unique_ptr<RandomAccessFile> file, GzipRestartPoints& points)
        : file_(std::move(file)),
          points_(points),
          size_limit_(std::min(kLargestDiscImage, file_->size() * kMostInflatedPerByte)) {
        for (Cursor& cursor : cursors_) {
            cursor.cursor = std::make_unique<GzipCursor>(*file_);
            cursor.cursor->start_at_beginning();
        }
    }

    bool read_sectors(std::uint32_t first_sector, std::uint32_t count, std::byte* out) override {
        std::uint64_t offset = std::uint64_t{first_sector} * kDiscSectorSize;
        const std::uint64_t end = offset + std::uint64_t{count} * kDiscSectorSize;
        if (end > size_limit_) {
            return false;  // cannot be in the file: refused without inflating up to it
        }
        while (offset < end) {
            GzipCursor* const cursor = cursor_holding(offset);
            if (cursor == nullptr) {
                return false;
            }
            const std::span<const std::byte> piece = cursor->chunk_from(offset);
            const std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), end - offset));
            std::memcpy(out, piece.data(), bytes);
            out += bytes;
            offset += bytes;
        }
        return true;
    }

    [[nodiscard]] std::uint64_t size_limit() const override { return size_limit_; }

private:
    struct Cursor {
        std::unique_ptr<GzipCursor> cursor;
        std::uint64_t last_use = 0;
    };

    // A cursor whose chunk holds offset, or null when the image ends before it or is damaged on
    // the way there. Sequential reads go on where a cursor stopped. A read behind every cursor
    // restarts one at the nearest restart point before offset, so that a reader who goes back
    // to a directory and then on to a file's data keeps its place in the data.
    GzipCursor* cursor_holding(std::uint64_t offset) {
        for (Cursor& cursor : cursors_) {
            if (cursor.cursor->chunk_holds(offset)) {
                cursor.last_use = ++use_clock_;
                return cursor.cursor.get();
            }
        }
        const auto after =
            std::upper_bound(points_.begin(), points_.end(), offset,
                             [](std::uint64_t at, const GzipRestartPoint& point) { return at < point.output; });
        const GzipRestartPoint* const nearest_point = after == points_.begin() ? nullptr : &*std::prev(after);
        const std::uint64_t restart_output = nearest_point ? nearest_point->output : 0;
        Cursor* chosen = nullptr;
        for (Cursor& cursor : cursors_) {
            const std::uint64_t position = cursor.cursor->position();
            if (!cursor.cursor->failed() && position <= offset && position >= restart_output &&
                (chosen == nullptr || position > chosen->cursor->position())) {
                chosen = &cursor;
            }
        }
        if (chosen == nullptr) {
            chosen = &*std::min_element(cursors_.begin(), cursors_.end(), [](const Cursor& a, const Cursor& b) {
                return a.cursor->failed() != b.cursor->failed() ? a.cursor->failed() : a.last_use < b.last_use;
            });
            if (nearest_point == nullptr) {
                chosen->cursor->start_at_beginning();
            } else {
                chosen->cursor->start_at(*nearest_point);
            }
        }
        chosen->last_use = ++use_clock_;
        GzipCursor& cursor = *chosen->cursor;
        while (!cursor.chunk_holds(offset)) {
            const std::uint64_t before = cursor.position();
            if (!cursor.decode_next_chunk(points_) || cursor.position() == before) {
                return nullptr;
            }
        }
        return &cursor;
    }

    std::unique_ptr<RandomAccessFile> file_;
    GzipRestartPoints& points_;
    const std::uint64_t size_limit_;
    std::array<Cursor, 2> cursors_;
    std::uint64_t use_clock_ = 0;
};

}  // namespace

std::unique_ptr<SectorImage> open_gzip_image(ImageFile image_file, GzipRestartIndex& index) {
    std::unique_ptr<RandomAccessFile>& file = image_file.file;
    if (!begins_with_gzip_member(*file)) {
        return nullptr;
    }
    std::error_code error;
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(image_file.path, error);
    if (error || index.path.native() != image_file.path.native() || index.size != file->size() ||
        index.modified != modified) {
        // Another file, or this one changed since: its points would restart inflating mid-stream
        // in data they were not taken from.
        index = GzipRestartIndex{.path = image_file.path, .size = file->size(), .modified = modified, .points = {}};
        if (error) {
            index.path.clear();  // no identity to match the next open against
        }
    }
    return std::make_unique<GzipImage>(std::move(file), index.points);
}

}  // namespace vorn
