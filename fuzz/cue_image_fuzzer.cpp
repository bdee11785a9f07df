// A cue sheet together with its track file, opened as the disc reader opens a .cue image and
// read through (read_sector_image.h). The input is the sheet's length (two bytes, least
// significant first), the sheet, and the end of the track file, which lies beside the sheet as
// "track.bin", the name the seeds' sheets give it. The track file begins with a fixed data track
// laid out as the sheet's first data track says (its pregap, then 17 sectors of its size with a
// volume descriptor), so that the mutations land on the sheet and the file's end rather than on
// kilobytes of sectors. Whatever the two files, the image must be refused or read within the
// limits scripts/fuzz.sh gives (512 MB, 5 s an input), and a track file it calls unreadable must
// be one that the sheet names.
#include "disc/disc_sectors.h"
#include "disc/formats/cue_image.h"
#include "disc/formats/cue_sheet.h"
#include "fuzz_input_file.h"
#include "read_sector_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint32_t kVolumeSectors = 17;
// A pregap longer than this is not laid out: the track then lies beyond the file's end.
constexpr std::uint32_t kLongestLaidOutPregap = 150;

const vorn::CueTrack* first_data_track(const vorn::CueSheet& sheet) {
    for (const vorn::CueFile& file : sheet.files) {
        for (const vorn::CueTrack& track : file.tracks) {
            if (track.data) {
                return &track;
            }
        }
    }
    return nullptr;
}

std::vector<std::uint8_t> track_file(const std::optional<vorn::CueSheet>& sheet, const std::uint8_t* end,
                                     std::size_t end_size) {
    std::vector<std::uint8_t> file;
    if (const vorn::CueTrack* track = sheet ? first_data_track(*sheet) : nullptr;
        track != nullptr && track->sector_size >= track->user_data_offset + vorn::kDiscSectorSize) {
        const std::uint32_t pregap = std::min(track->start_index - track->first_index(), kLongestLaidOutPregap);
        const std::size_t volume = std::size_t{pregap + 16} * track->sector_size + track->user_data_offset;
        file.resize(std::size_t{pregap + kVolumeSectors} * track->sector_size);
        const char descriptor[] =
            "\x01"
            "CD001\x01";
        std::memcpy(file.data() + volume, descriptor, sizeof descriptor - 1);
        file[volume + 80] = kVolumeSectors;  // the volume's size in sectors, both byte orders
        file[volume + 87] = kVolumeSectors;
    }
    file.insert(file.end(), end, end + end_size);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    static const vorn::fuzz::FuzzInputFolder folder("cue-image");
    const std::size_t sheet_size = std::min<std::size_t>(data[0] | (std::size_t{data[1]} << 8), size - 2);
    const std::string_view sheet(reinterpret_cast<const char*>(data + 2), sheet_size);
    const std::optional<vorn::CueSheet> parsed = vorn::parse_cue_sheet(sheet);
    const std::vector<std::uint8_t> track = track_file(parsed, data + 2 + sheet_size, size - 2 - sheet_size);
    if (!folder.write("image.cue", data + 2, sheet_size) || !folder.write("track.bin", track.data(), track.size())) {
        return 0;
    }
    std::optional<vorn::ImageFile> sheet_file = vorn::open_image_file(folder.path() / "image.cue");
    if (!sheet_file) {
        return 0;
    }
    const vorn::ImageOpening opening = vorn::open_cue_image(std::move(*sheet_file));
    if (opening.image) {
        vorn::fuzz::read_sector_image(*opening.image);
    } else if (!opening.unreadable_part.empty() &&
               (!parsed || std::none_of(parsed->files.begin(), parsed->files.end(), [&](const vorn::CueFile& file) {
                   return file.name == opening.unreadable_part;
               }))) {
        std::abort();  // an unreadable file that the sheet does not name
    }
    return 0;
}
