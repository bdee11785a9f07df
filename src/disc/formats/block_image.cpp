#include "disc/formats/block_image.h"

#include "core/output.h"

namespace vorn {
namespace {

constexpr std::uint64_t kStatisticsInterval = 200;

class BlockImage final : public SectorImage {
public:
    BlockImage(ReadAheadStatistics& statistics, bool spin_waits) : statistics_(statistics), blocks_(spin_waits) {}

    bool open(std::unique_ptr<BlockSource> source) { return blocks_.open(std::move(source)); }

    bool read_sectors(std::uint32_t first_sector, std::uint32_t count, std::byte* out) override {
        return counted(blocks_.read_sectors(first_sector, count, out, statistics_.counters));
    }

    // The sectors are lent where they lie in the cache of decoded blocks: scratch is not needed.
    bool read_sectors_in_place(std::uint32_t first_sector, std::uint32_t count, std::span<std::byte> /*scratch*/,
                               const SectorPiecesHandler& use) override {
        return counted(blocks_.read_sectors_in_place(first_sector, count, statistics_.counters, use));
    }

    void start_read_ahead() override { blocks_.start_read_ahead(); }

private:
    // Counts a read call, logging the counters at every interval when they are logged; read.
    bool counted(bool read) {
        if (read && statistics_.logged && ++statistics_.read_calls % kStatisticsInterval == 0) {
            log_line("[chd] read-ahead hits %llu, on-demand decompressions %llu\n",
                     static_cast<unsigned long long>(statistics_.counters.cache_hits),
                     static_cast<unsigned long long>(statistics_.counters.on_demand_decodes));
        }
        return read;
    }

    ReadAheadStatistics& statistics_;
    ReadAheadImage blocks_;  // its destructor joins the read-ahead threads: none outlives the image
};

}  // namespace

std::unique_ptr<SectorImage> open_block_image(std::unique_ptr<BlockSource> source, ReadAheadStatistics& statistics,
                                              bool spin_waits) {
    auto image = std::make_unique<BlockImage>(statistics, spin_waits);
    if (!image->open(std::move(source))) {
        return nullptr;
    }
    return image;
}

}  // namespace vorn
