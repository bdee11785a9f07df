#include "disc/iso9660_records.h"

#include "chd/byte_order.h"
#include "platform/text.h"

#include <algorithm>

namespace vorn {
namespace {

constexpr std::size_t kVolumeSpaceSizeOffset = 80;  // in the primary volume descriptor
constexpr std::size_t kRootExtentOffset = 158;      // in the primary volume descriptor
constexpr std::size_t kRootDataLengthOffset = 166;  // in the primary volume descriptor
constexpr std::size_t kRecordExtentOffset = 2;
constexpr std::size_t kRecordDataLengthOffset = 10;
constexpr std::size_t kRecordNameLengthOffset = 32;
constexpr std::size_t kRecordNameOffset = 33;

bool same_name(std::string_view recorded, std::string_view wanted) { return equal_ascii_folded(recorded, wanted); }

}  // namespace

namespace {

bool is_volume_descriptor(std::span<const std::byte> descriptor) {
    if (descriptor.size() < kDiscSectorSize) {
        return false;
    }
    constexpr std::string_view kStandardIdentifier = "CD001";
    for (std::size_t i = 0; i < kStandardIdentifier.size(); ++i) {
        if (std::to_integer<char>(descriptor[1 + i]) != kStandardIdentifier[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::uint32_t> primary_volume_sectors(std::span<const std::byte> descriptor) {
    if (!is_volume_descriptor(descriptor)) {
        return std::nullopt;
    }
    return read_le32(&descriptor[kVolumeSpaceSizeOffset]);
}

std::optional<DiscExtent> primary_volume_root(std::span<const std::byte> descriptor) {
    if (!is_volume_descriptor(descriptor)) {
        return std::nullopt;
    }
    return DiscExtent{read_le32(&descriptor[kRootExtentOffset]), read_le32(&descriptor[kRootDataLengthOffset])};
}

std::optional<DiscExtent> find_directory_record(std::span<const std::byte> directory, std::string_view name) {
    const std::size_t size = directory.size();
    std::size_t at = 0;
    while (at < size) {
        const auto record_length = std::to_integer<std::size_t>(directory[at]);
        if (record_length == 0) {
            // Records never cross a sector boundary; the rest of this sector is padding.
            at = (at / kDiscSectorSize + 1) * kDiscSectorSize;
            continue;
        }
        if (at + kRecordNameOffset > size) {
            return std::nullopt;
        }
        const auto name_length = std::to_integer<std::size_t>(directory[at + kRecordNameLengthOffset]);
        const std::size_t name_end = std::min(size, at + kRecordNameOffset + name_length);
        std::string_view recorded(reinterpret_cast<const char*>(directory.data()) + at + kRecordNameOffset,
                                  name_end - (at + kRecordNameOffset));
        recorded = recorded.substr(0, recorded.find(';'));
        if (same_name(recorded, name)) {
            return DiscExtent{read_le32(&directory[at + kRecordExtentOffset]),
                              read_le32(&directory[at + kRecordDataLengthOffset])};
        }
        at += record_length;
    }
    return std::nullopt;
}

std::string normalise_disc_path(std::string_view path) {
    if (const std::size_t colon = path.find(':'); colon != std::string_view::npos) {
        path.remove_prefix(colon + 1);
    }
    path = path.substr(0, path.find(';'));
    std::string normalised(path);
    std::replace(normalised.begin(), normalised.end(), '/', '\\');
    return normalised;
}

}  // namespace vorn
