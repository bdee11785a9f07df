#include "disc/formats/raw_image.h"

#include "disc/formats/raw_track.h"
#include "platform/text.h"

#include <system_error>

namespace vorn {

std::unique_ptr<SectorImage> open_raw_image(const std::string& path) {
    std::error_code error;
    std::unique_ptr<RandomAccessFile> file = RandomAccessFile::open(path_from_utf8(path), error);
    if (!file) {
        return nullptr;
    }
    const std::optional<TrackLayout> layout = probe_track_layout(*file, 0, file->size(), kDumpSectorSizes);
    if (!layout) {
        return nullptr;
    }
    return open_raw_track(std::move(file), *layout);
}

}  // namespace vorn
