// Decodes a whole disc image on one thread and nothing else, and prints the wall time in seconds:
// what an extraction's decoding costs before the read-ahead workers share it. A CHD's hunks and a
// CSO's or ZSO's blocks are decoded one after another into one buffer; any other image (a gzip'd
// one, whose single stream only one thread can inflate) is read sector by sector through the
// reader without its workers.
#include "disc/disc_reader.h"
#include "disc/formats/chd_image.h"
#include "disc/formats/compressed_iso_image.h"
#include "disc/image_kinds.h"
#include "disc/iso9660_records.h"
#include "disc/read_ahead/block_source.h"
#include "platform/text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The blocks of a CHD, CSO or ZSO, by the kind its extension names; null for any other image.
std::unique_ptr<vorn::BlockSource> open_blocks(const std::string& path) {
    const vorn::ImageKindRow* const row =
        vorn::image_kind_of_extension(vorn::path_to_utf8(vorn::path_from_utf8(path).extension()));
    const std::optional<vorn::ImageKind> kind = row ? std::optional(row->kind) : std::nullopt;
    if (kind != vorn::ImageKind::chd && kind != vorn::ImageKind::cso && kind != vorn::ImageKind::zso) {
        return nullptr;
    }
    std::optional<vorn::ImageFile> file = vorn::open_image_file(path);
    if (!file) {
        return nullptr;
    }
    if (kind == vorn::ImageKind::chd) {
        return vorn::open_chd_blocks(std::move(*file));
    }
    return vorn::open_compressed_iso_blocks(
        std::move(*file), kind == vorn::ImageKind::zso ? vorn::CompressedIsoKind::zso : vorn::CompressedIsoKind::cso);
}

bool decode_every_block(vorn::BlockSource& source) {
    const vorn::BlockLayout layout = source.layout();
    std::vector<std::byte> block(layout.block_size);
    vorn::BlockDecoder& decoder = source.reading_decoder();
    for (std::uint32_t i = 0; i < layout.block_count; ++i) {
        if (!decoder.decode(i, block.data())) {
            return false;
        }
    }
    return true;
}

// The volume's sector count from its primary volume descriptor.
std::uint32_t volume_sectors(vorn::DiscReader& reader) {
    std::vector<std::byte> descriptor(vorn::kDiscSectorSize);
    if (!vorn::disc_read_sectors(reader, vorn::kVolumeDescriptorSector, 1, descriptor)) {
        return 0;
    }
    return vorn::primary_volume_sectors(descriptor).value_or(0);
}

bool read_every_sector(const std::string& path) {
    vorn::DiscReader reader({});
    if (!vorn::disc_open(reader, path)) {
        return false;
    }
    constexpr std::uint32_t kChunk = 512;
    std::vector<std::byte> chunk(std::size_t{kChunk} * vorn::kDiscSectorSize);
    const std::uint32_t sectors = volume_sectors(reader);
    bool read = sectors > 0;
    for (std::uint32_t first = 0; read && first < sectors; first += kChunk) {
        read = vorn::disc_read_sectors(reader, first, std::min(kChunk, sectors - first), chunk);
    }
    vorn::disc_close(reader);
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: image_decode_bench <disc image>\n");
        return 2;
    }
    const std::string path = argv[1];
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<vorn::BlockSource> blocks = open_blocks(path);
    const bool decoded = blocks ? decode_every_block(*blocks) : read_every_sector(path);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!decoded) {
        std::fprintf(stderr, "image_decode_bench: cannot decode %s\n", argv[1]);
        return 1;
    }
    std::printf("%.3f\n", elapsed.count());
    return 0;
}
