#include "disc/image_kinds.h"

#include "disc/formats/block_image.h"
#include "disc/formats/chd_image.h"
#include "disc/formats/compressed_iso_image.h"
#include "disc/formats/cue_image.h"
#include "disc/formats/gzip_image.h"
#include "disc/formats/nrg_image.h"
#include "disc/formats/raw_track.h"
#include "platform/text.h"

#include <algorithm>

namespace vorn {
namespace {

ImageOpening open_plain(ImageFile file, ImageOpenContext&) { return {open_plain_image(std::move(file.file)), {}}; }

ImageOpening open_chd(ImageFile file, ImageOpenContext& context) {
    return {open_block_image(open_chd_blocks(std::move(file)), context.read_ahead_statistics, context.spin_waits), {}};
}

ImageOpening open_cue(ImageFile file, ImageOpenContext&) { return open_cue_image(std::move(file)); }

ImageOpening open_raw(ImageFile file, ImageOpenContext&) { return {open_raw_image(std::move(file.file)), {}}; }

ImageOpening open_nrg(ImageFile file, ImageOpenContext&) { return {open_nrg_image(std::move(file.file)), {}}; }

ImageOpening open_cso(ImageFile file, ImageOpenContext& context) {
    return {open_block_image(open_compressed_iso_blocks(std::move(file), CompressedIsoKind::cso),
                             context.read_ahead_statistics, context.spin_waits),
            {}};
}

ImageOpening open_zso(ImageFile file, ImageOpenContext& context) {
    return {open_block_image(open_compressed_iso_blocks(std::move(file), CompressedIsoKind::zso),
                             context.read_ahead_statistics, context.spin_waits),
            {}};
}

ImageOpening open_gzip(ImageFile file, ImageOpenContext& context) {
    return {open_gzip_image(std::move(file), context.gzip_index), {}};
}

constexpr std::array<ImageKindRow, 8> kImageKinds{{
    {ImageKind::plain, {".iso"}, open_plain, ImageKind::raw, SearchSize::disc, kDiscImageFilterName},
    {ImageKind::chd, {".chd"}, open_chd, std::nullopt, SearchSize::compressed, kDiscImageFilterName},
    {ImageKind::cue, {".cue"}, open_cue, std::nullopt, SearchSize::track_files, kOtherDiscImagesFilterName},
    {ImageKind::raw, {".bin", ".img", ".mdf"}, open_raw, std::nullopt, SearchSize::disc, kOtherDiscImagesFilterName},
    {ImageKind::nrg, {".nrg"}, open_nrg, std::nullopt, SearchSize::disc, kOtherDiscImagesFilterName},
    {ImageKind::cso, {".cso"}, open_cso, std::nullopt, SearchSize::compressed, kOtherDiscImagesFilterName},
    {ImageKind::zso, {".zso"}, open_zso, std::nullopt, SearchSize::compressed, kOtherDiscImagesFilterName},
    {ImageKind::gzip, {".gz"}, open_gzip, std::nullopt, SearchSize::compressed, kOtherDiscImagesFilterName},
}};

}  // namespace

std::span<const ImageKindRow> image_kinds() { return kImageKinds; }

const ImageKindRow& image_kind_row(ImageKind kind) {
    return *std::find_if(kImageKinds.begin(), kImageKinds.end(),
                         [kind](const ImageKindRow& row) { return row.kind == kind; });
}

const ImageKindRow* image_kind_of_extension(std::string_view extension) {
    for (const ImageKindRow& row : kImageKinds) {
        for (const std::string_view known : row.extensions) {
            if (!known.empty() && equal_ascii_folded(extension, known)) {
                return &row;
            }
        }
    }
    return nullptr;
}

std::string picker_filter_patterns(std::string_view filter_name, PatternCases cases) {
    std::string patterns;
    const auto add = [&patterns](std::string_view extension) {
        patterns += (patterns.empty() ? "*" : ";*");
        patterns += extension;
    };
    for (const ImageKindRow& row : kImageKinds) {
        if (row.picker_filter != filter_name) {
            continue;
        }
        for (const std::string_view extension : row.extensions) {
            if (extension.empty()) {
                continue;
            }
            add(extension);
            if (cases == PatternCases::lower_and_upper) {
                std::string upper(extension);
                std::transform(upper.begin(), upper.end(), upper.begin(),
                               [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
                add(upper);
            }
        }
    }
    return patterns;
}

}  // namespace vorn
