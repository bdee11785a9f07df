#include "disc/disc_reader.h"

#include "disc/formats/block_image.h"
#include "disc/formats/gzip_image.h"
#include "disc/formats/sector_image.h"
#include "disc/image_kinds.h"
#include "disc/iso9660_records.h"
#include "disc/read_ahead/spin_wait.h"
#include "platform/environment.h"
#include "platform/text.h"

#include <array>
#include <new>

namespace vorn {
namespace {

// The kind of the file at path follows its extension alone: the text from the path's last '.', in
// any letter case (so a gzip'd ISO named with both extensions is gzip). A name without '.', or
// with an extension of no kind, is a plain sector file.
const ImageKindRow& kind_named_by(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const ImageKindRow* named =
        dot == std::string::npos ? nullptr : image_kind_of_extension(std::string_view(path).substr(dot));
    return named != nullptr ? *named : image_kind_row(ImageKind::plain);
}

std::optional<DiscExtent> read_root_directory(DiscReader& reader) {
    std::array<std::byte, kDiscSectorSize> descriptor{};
    return disc_read_sectors(reader, kVolumeDescriptorSector, 1, descriptor) ? primary_volume_root(descriptor)
                                                                             : std::nullopt;
}

}  // namespace

DiscReaderSettings disc_reader_settings_of_this_process() {
    return {.statistics_wanted = env_present("VORN_CHDSTAT"),
            .spin_waits = spinning_pays(),
            .read_ahead = !env_present("VORN_CHD_NOPREFETCH")};
}

struct DiscReader::KeptByImages {
    GzipRestartIndex gzip_index;
    ReadAheadStatistics read_ahead_statistics;
};

DiscReader::DiscReader(DiscReaderSettings settings) : settings_(settings), kept_(std::make_unique<KeptByImages>()) {
    kept_->read_ahead_statistics.logged = settings.statistics_wanted;
}

DiscReader::~DiscReader() = default;

bool disc_open(DiscReader& reader, const std::string& path) {
    std::lock_guard lock(reader.api_lock_);
    try {
        return reader.open_image(path);
    } catch (const std::bad_alloc&) {
        // An image that asks for more memory than there is counts as one that does not open.
        disc_close(reader);
        return false;
    }
}

bool DiscReader::open_image(const std::string& path) {
    disc_close(*this);
    unreadable_part_.clear();
    const std::filesystem::path native = path_from_utf8(path);
    if (kept_->gzip_index.path.native() != native.native()) {
        kept_->gzip_index = {};  // one file's points at most, and only while that file is in use
    }
    std::optional<ImageFile> file = open_image_file(native);
    if (!file) {
        return false;
    }
    const ImageKindRow& kind = kind_named_by(path);
    std::optional<DiscExtent> root = open_as(kind, std::move(*file));
    if (!root && kind.otherwise) {
        // A file may be another kind than its name says: a plain sector file by its name, a raw
        // dump. The named kind comes first, so that an ordinary ISO costs nothing more; its image
        // took the file, which is opened anew.
        file = open_image_file(native);
        root = file ? open_as(image_kind_row(*kind.otherwise), std::move(*file)) : std::nullopt;
    }
    if (!root) {
        disc_close(*this);
        return false;
    }
    root_directory_ = *root;
    if (settings_.read_ahead) {
        image_->start_read_ahead();
    }
    return true;
}

std::optional<DiscExtent> DiscReader::open_as(const ImageKindRow& kind, ImageFile file) {
    ImageOpenContext context{.gzip_index = kept_->gzip_index,
                             .read_ahead_statistics = kept_->read_ahead_statistics,
                             .spin_waits = settings_.spin_waits};
    ImageOpening opening = kind.open(std::move(file), context);
    image_ = std::move(opening.image);
    unreadable_part_ = std::move(opening.unreadable_part);
    return image_ ? read_root_directory(*this) : std::nullopt;
}

bool disc_read_sectors(DiscReader& reader, std::uint32_t first_sector, std::uint32_t count, std::span<std::byte> out) {
    std::lock_guard lock(reader.api_lock_);
    const std::uint64_t bytes = std::uint64_t{count} * kDiscSectorSize;
    if (out.size() < bytes) {
        return false;
    }
    if (!reader.image_) {
        return false;
    }
    try {
        return reader.image_->read_sectors(first_sector, count, out.data());
    } catch (const std::bad_alloc&) {
        // The image cannot take the memory it needs (its cache another block): it is closed, as
        // a damaged one would be useless from here on.
        disc_close(reader);
        return false;
    }
}

bool disc_read_sectors_in_place(DiscReader& reader, std::uint32_t first_sector, std::uint32_t count,
                                std::span<std::byte> scratch, const SectorPiecesHandler& use) {
    std::lock_guard lock(reader.api_lock_);
    if (scratch.size() < std::uint64_t{count} * kDiscSectorSize || !reader.image_) {
        return false;
    }
    try {
        return reader.image_->read_sectors_in_place(first_sector, count, scratch, use);
    } catch (const std::bad_alloc&) {
        disc_close(reader);  // as in disc_read_sectors
        return false;
    }
}

void disc_close(DiscReader& reader) {
    std::lock_guard lock(reader.api_lock_);
    reader.image_.reset();
}

DiscExtent disc_root_directory(DiscReader& reader) {
    std::lock_guard lock(reader.api_lock_);
    return reader.root_directory_;
}

bool disc_can_hold(DiscReader& reader, DiscExtent extent) {
    std::lock_guard lock(reader.api_lock_);
    const std::uint64_t end = std::uint64_t{extent.sector} * kDiscSectorSize + extent.size;
    return !reader.image_ || end <= reader.image_->size_limit();
}

std::string disc_unreadable_part(DiscReader& reader) {
    std::lock_guard lock(reader.api_lock_);
    return reader.unreadable_part_;
}

}  // namespace vorn
