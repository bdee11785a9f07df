#include "disc/formats/raw_track.h"

#include "disc/disc_sectors.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vorn {
namespace {

constexpr std::array<std::uint32_t, 4> kUserDataOffsets = {0, 8, 16, 24};
// Raw sectors are read this many at a time and their user data picked out: a few hundred KiB.
constexpr std::uint32_t kSectorsPerRead = 256;

class RawTrack final : public SectorImage {
public:
    RawTrack(std::unique_ptr<RandomAccessFile> file, const TrackLayout& layout)
        : file_(std::move(file)), layout_(layout) {}

    bool read_sectors(std::uint32_t first_sector, std::uint32_t count, std::byte* out) override {
        if (std::uint64_t{first_sector} + count > layout_.sectors) {
            return false;
        }
        if (layout_.sector_size == kDiscSectorSize) {
            return file_->read_at(position_of(first_sector), out, std::size_t{count} * kDiscSectorSize);
        }
        while (count > 0) {
            const std::uint32_t batch = std::min(count, kSectorsPerRead);
            buffer_.resize(std::size_t{batch} * layout_.sector_size);
            if (!file_->read_at(position_of(first_sector), buffer_.data(), buffer_.size())) {
                return false;
            }
            for (std::uint32_t i = 0; i < batch; ++i) {
                std::memcpy(out, buffer_.data() + std::size_t{i} * layout_.sector_size + layout_.user_data_offset,
                            kDiscSectorSize);
                out += kDiscSectorSize;
            }
            first_sector += batch;
            count -= batch;
        }
        return true;
    }

private:
    [[nodiscard]] std::uint64_t position_of(std::uint32_t sector) const {
        return layout_.start + std::uint64_t{sector} * layout_.sector_size;
    }

    std::unique_ptr<RandomAccessFile> file_;
    const TrackLayout layout_;
    std::vector<std::byte> buffer_;  // the raw sectors of one batch, kept to reuse its storage
};

}  // namespace

std::optional<TrackLayout> probe_track_layout(const RandomAccessFile& file, std::uint64_t start, std::uint64_t end,
                                              std::span<const std::uint32_t> sector_sizes) {
    end = std::min(end, file.size());
    if (start >= end) {
        return std::nullopt;
    }
    constexpr std::array<char, 6> kPrimaryDescriptor = {'\x01', 'C', 'D', '0', '0', '1'};
    for (const std::uint32_t sector_size : sector_sizes) {
        const std::uint64_t sectors = (end - start) / sector_size;
        if (sectors <= kVolumeDescriptorSector) {
            continue;
        }
        for (const std::uint32_t offset : kUserDataOffsets) {
            if (offset + kDiscSectorSize > sector_size) {
                break;
            }
            std::array<char, 6> found{};
            if (file.read_at(start + std::uint64_t{kVolumeDescriptorSector} * sector_size + offset, found.data(),
                             found.size()) &&
                found == kPrimaryDescriptor) {
                return TrackLayout{
                    .start = start, .sectors = sectors, .sector_size = sector_size, .user_data_offset = offset};
            }
        }
    }
    return std::nullopt;
}

std::unique_ptr<SectorImage> open_raw_track(std::unique_ptr<RandomAccessFile> file, const TrackLayout& layout) {
    return std::make_unique<RawTrack>(std::move(file), layout);
}

std::unique_ptr<SectorImage> open_plain_image(std::unique_ptr<RandomAccessFile> file) {
    const TrackLayout layout{
        .start = 0, .sectors = file->size() / kDiscSectorSize, .sector_size = kDiscSectorSize, .user_data_offset = 0};
    return open_raw_track(std::move(file), layout);
}

std::unique_ptr<SectorImage> open_raw_image(std::unique_ptr<RandomAccessFile> file) {
    const std::optional<TrackLayout> layout = probe_track_layout(*file, 0, file->size(), kDumpSectorSizes);
    if (!layout) {
        return nullptr;
    }
    return open_raw_track(std::move(file), *layout);
}

}  // namespace vorn
