#include "disc/disc_reader.h"

#include "disc/formats/block_image.h"
#include "disc/formats/chd_image.h"
#include "disc/formats/compressed_iso_image.h"
#include "disc/formats/cue_image.h"
#include "disc/formats/gzip_image.h"
#include "disc/formats/nrg_image.h"
#include "disc/formats/raw_track.h"
#include "disc/iso9660_records.h"
#include "disc/read_ahead/spin_wait.h"
#include "platform/environment.h"
#include "platform/text.h"

#include <array>
#include <new>

namespace vorn {
namespace {

enum class ImageKind { plain, raw, cue, nrg, chd, cso, zso, gzip };

// The image kind follows the extension alone: the text from the path's last '.', in any letter
// case (so ".iso.gz" is gzip). A name without '.', or with any other extension, is a plain sector
// file.
ImageKind image_kind(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return ImageKind::plain;
    }
    struct KindOfExtension {
        std::string_view extension;
        ImageKind kind;
    };
    constexpr std::array<KindOfExtension, 9> kKinds{{
        {".chd", ImageKind::chd},
        {".cso", ImageKind::cso},
        {".zso", ImageKind::zso},
        {".gz", ImageKind::gzip},
        {".cue", ImageKind::cue},
        {".nrg", ImageKind::nrg},
        {".bin", ImageKind::raw},
        {".img", ImageKind::raw},
        {".mdf", ImageKind::raw},
    }};
    const std::string_view extension = std::string_view(path).substr(dot);
    for (const KindOfExtension& known : kKinds) {
        if (equal_ascii_folded(extension, known.extension)) {
            return known.kind;
        }
    }
    return ImageKind::plain;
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

DiscReader::DiscReader(DiscReaderSettings settings) : settings_(settings) {
    read_ahead_statistics_.logged = settings.statistics_wanted;
}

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
    const ImageKind kind = image_kind(path);
    if (kind != ImageKind::gzip) {
        gzip_index_ = {};  // one file's points at most, and only while that file is in use
    }
    const std::filesystem::path native = path_from_utf8(path);
    std::optional<ImageFile> file = open_image_file(native);
    if (!file) {
        return false;
    }
    switch (kind) {
        case ImageKind::chd:
            image_ = open_block_image(open_chd_blocks(std::move(*file)), read_ahead_statistics_, settings_.spin_waits);
            break;
        case ImageKind::cso:
            image_ = open_block_image(open_compressed_iso_blocks(std::move(*file), CompressedIsoKind::cso),
                                      read_ahead_statistics_, settings_.spin_waits);
            break;
        case ImageKind::zso:
            image_ = open_block_image(open_compressed_iso_blocks(std::move(*file), CompressedIsoKind::zso),
                                      read_ahead_statistics_, settings_.spin_waits);
            break;
        case ImageKind::cue: {
            CueImageOpening opening = open_cue_image(std::move(*file));
            image_ = std::move(opening.image);
            unreadable_part_ = std::move(opening.unreadable_track_file);
            break;
        }
        case ImageKind::gzip:
            image_ = open_gzip_image(std::move(*file), gzip_index_);
            break;
        case ImageKind::nrg:
            image_ = open_nrg_image(std::move(file->file));
            break;
        case ImageKind::raw:
            image_ = open_raw_image(std::move(file->file));
            break;
        case ImageKind::plain:
            image_ = open_plain_image(std::move(file->file));
            break;
    }
    if (!image_) {
        return false;
    }
    std::optional<DiscExtent> root = read_root_directory(*this);
    if (!root && kind == ImageKind::plain) {
        // An .iso (or any other name) that is not of 2048-byte sectors may be a raw dump. The
        // plain read comes first, so that an ordinary ISO costs nothing more.
        file = open_image_file(native);
        image_ = file ? open_raw_image(std::move(file->file)) : nullptr;
        root = image_ ? read_root_directory(*this) : std::nullopt;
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
