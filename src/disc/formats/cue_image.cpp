#include "disc/formats/cue_image.h"

#include "disc/disc_sectors.h"
#include "disc/formats/cue_sheet.h"
#include "disc/formats/raw_track.h"
#include "disc/iso9660_records.h"

#include <array>
#include <system_error>

namespace vorn {
namespace {

struct DataTrack {
    const CueFile* file = nullptr;
    std::size_t track = 0;  // its index in the file's tracks
};

std::optional<DataTrack> first_data_track(const CueSheet& sheet) {
    for (const CueFile& file : sheet.files) {
        for (std::size_t i = 0; i < file.tracks.size(); ++i) {
            if (file.tracks[i].data) {
                return DataTrack{&file, i};
            }
        }
    }
    return std::nullopt;
}

// Where the track lies in its file, in bytes. An index's position counts the sectors before it
// in the file; each track fills the file from its first index up to the next track's first
// index, in sectors of its own size, the last one up to end_of_file. What lies before the first
// track's first index (a pregap the sheet does not mark with INDEX 00) is taken to be in the
// first track's sectors.
struct TrackBytes {
    std::uint64_t start = 0;  // its INDEX 01
    std::uint64_t end = 0;
    bool ends_at_next_track = false;
};

TrackBytes track_bytes(const CueFile& file, std::size_t track, std::uint64_t end_of_file) {
    // Of the first index of tracks[i] below.
    std::uint64_t first_byte = std::uint64_t{file.tracks[0].first_index()} * file.tracks[0].sector_size;
    for (std::size_t i = 0; i < track; ++i) {
        const CueTrack& before = file.tracks[i];
        first_byte += std::uint64_t{file.tracks[i + 1].first_index() - before.first_index()} * before.sector_size;
    }
    const CueTrack& data = file.tracks[track];
    TrackBytes bytes;
    bytes.start = first_byte + std::uint64_t{data.start_index - data.first_index()} * data.sector_size;
    if (track + 1 < file.tracks.size()) {
        bytes.end =
            first_byte + std::uint64_t{file.tracks[track + 1].first_index() - data.first_index()} * data.sector_size;
        bytes.ends_at_next_track = true;
    } else {
        bytes.end = end_of_file;
    }
    return bytes;
}

}  // namespace

ImageOpening open_cue_image(ImageFile sheet_file) {
    const std::optional<CueSheet> sheet = read_cue_sheet(*sheet_file.file);
    const std::optional<DataTrack> data = sheet ? first_data_track(*sheet) : std::nullopt;
    if (!data || !data->file->binary) {
        return {};
    }
    const std::optional<std::filesystem::path> track_path =
        cue_track_file_path(sheet_file.path.parent_path(), data->file->name);
    if (!track_path) {
        return {};
    }
    // The sheet is sound from here on: what fails now is its track file.
    const auto unreadable = [&] { return ImageOpening{.image = nullptr, .unreadable_part = data->file->name}; };
    std::error_code error;
    std::unique_ptr<RandomAccessFile> file = RandomAccessFile::open(*track_path, error);
    if (!file) {
        return unreadable();
    }
    const CueTrack& track = data->file->tracks[data->track];
    const TrackBytes bytes = track_bytes(*data->file, data->track, file->size());
    // A track file cut short mostly ends inside a sector; the volume's size below catches the
    // rest.
    const bool cut_short = bytes.ends_at_next_track
                               ? file->size() < bytes.end
                               : bytes.end < bytes.start || (bytes.end - bytes.start) % track.sector_size != 0;
    if (cut_short) {
        return unreadable();
    }
    const TrackLayout layout{.start = bytes.start,
                             .sectors = (bytes.end - bytes.start) / track.sector_size,
                             .sector_size = track.sector_size,
                             .user_data_offset = track.user_data_offset};
    if (layout.sectors <= kVolumeDescriptorSector) {
        return unreadable();
    }
    std::unique_ptr<SectorImage> image = open_raw_track(std::move(file), layout);
    std::array<std::byte, kDiscSectorSize> descriptor{};
    const std::optional<std::uint32_t> volume_sectors =
        image->read_sectors(kVolumeDescriptorSector, 1, descriptor.data()) ? primary_volume_sectors(descriptor)
                                                                           : std::nullopt;
    if (!volume_sectors) {
        return {};  // not the layout the sheet claims, or not a disc's data track
    }
    if (*volume_sectors > layout.sectors) {
        return unreadable();
    }
    return {.image = std::move(image), .unreadable_part = {}};
}

}  // namespace vorn
