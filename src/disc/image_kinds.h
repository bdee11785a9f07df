#pragma once
// The disc image kinds the launcher reads, one row each, as libarchive keeps its formats: the
// extensions that name the kind, the opener of its images, how the search judges a file of it by
// its size, and which of the file picker's filters offers it. The reader, the search and the
// picker all take their lists from here, so that a new kind is one row here and one file in
// formats/.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

struct GzipRestartIndex;
struct ImageFile;
struct ImageOpening;
struct ReadAheadStatistics;

enum class ImageKind { plain, chd, cue, raw, nrg, cso, zso, gzip };

// How the search judges a file of a kind by its size before it opens any.
enum class SearchSize {
    disc,         // it holds the disc's sectors at least as loosely as an ISO: an ISO's sizes
    compressed,   // it may hold a disc in much less: from a smaller size on
    track_files,  // a sheet that names the files holding the sectors: their total, at an ISO's sizes
};

// The names of the file picker's filters of disc images, as it shows them. It opens on the first.
inline constexpr const char* kDiscImageFilterName = "PlayStation 2 disc image (*.iso, *.chd)";
inline constexpr const char* kOtherDiscImagesFilterName =
    "Other disc images (*.cue, *.bin, *.img, *.mdf, *.nrg, *.cso, *.zso, *.gz)";

// What the reader lends an opener besides the file: what it keeps from one image to the next, and
// how the threads of an image of blocks wait (see ReadAheadImage).
struct ImageOpenContext {
    GzipRestartIndex& gzip_index;
    ReadAheadStatistics& read_ahead_statistics;
    bool spin_waits = false;
};

using ImageOpener = ImageOpening (*)(ImageFile file, ImageOpenContext& context);

struct ImageKindRow {
    ImageKind kind;
    std::array<std::string_view, 3> extensions;  // in lower case, each with its '.'; the unused empty
    ImageOpener open;
    // The kind a file of this one is opened as when this one finds no ISO 9660 volume in it.
    std::optional<ImageKind> otherwise;
    SearchSize search_size;
    std::string_view picker_filter;  // the name of the picker's filter that offers it
};

// Every row, in the order the picker lists the extensions.
std::span<const ImageKindRow> image_kinds();

const ImageKindRow& image_kind_row(ImageKind kind);

// The kind that extension (from its '.') names in any ASCII letter case; null for none.
const ImageKindRow* image_kind_of_extension(std::string_view extension);

// Whether the picker's patterns give each extension in lower case only or also in upper case.
enum class PatternCases { lower, lower_and_upper };

// The patterns of the extensions of the kinds that the picker's filter of that name offers, in
// the table's order: "*.cue;*.bin", or with upper case "*.iso;*.ISO;*.chd;*.CHD".
std::string picker_filter_patterns(std::string_view filter_name, PatternCases cases);

}  // namespace vorn
