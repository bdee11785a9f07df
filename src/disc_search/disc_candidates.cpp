#include "disc_search/disc_candidates.h"

#include "disc/disc_sectors.h"
#include "disc/formats/cue_sheet.h"
#include "disc/image_kinds.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr int kEntryLimit = 20'000;
// Folders at depth 0 (directly in a listed folder) and 1 are entered, so images are found down
// to depth 2.
constexpr int kDeepestEnteredFolder = 1;
constexpr std::uintmax_t kSmallestIso = 500'000'000;
constexpr std::uintmax_t kSmallestCompressedImage = 200'000'000;

// The extension of a file name as std::filesystem sees it, from the last '.' unless that is the
// name's first character (a hidden file without extension), in ASCII lower case with every other
// character as '?'. Empty when there is none.
template <typename Char>
std::string folded_extension(std::basic_string_view<Char> name) {
    const std::size_t dot = name.rfind(Char('.'));
    if (dot == 0 || dot == std::basic_string_view<Char>::npos) {
        return {};
    }
    std::string folded;
    for (const Char c : name.substr(dot)) {
        const Char lower = ascii_lower(c);
        folded.push_back(lower < 0x80 ? static_cast<char>(lower) : '?');
    }
    return folded;
}

bool is_archive(std::string_view extension) {
    constexpr std::array<std::string_view, 6> kArchives = {".7z", ".zip", ".rar", ".xz", ".zst", ".bz2"};
    return std::find(kArchives.begin(), kArchives.end(), extension) != kArchives.end();
}

// Cue sheets and raw dumps are held to the ISO's sizes (a cue sheet by its track files' total),
// since they store the same sectors at least as loosely; a compressed image of a disc is
// considered from a smaller size, and so is an archive that may hold one.
bool plausible_size(SearchSize kind, std::uintmax_t size) {
    const std::uintmax_t smallest = kind == SearchSize::compressed ? kSmallestCompressedImage : kSmallestIso;
    return size >= smallest && size <= kLargestDiscImage;
}

class CandidateWalk {
public:
    explicit CandidateWalk(DiscCandidateScan& scan) : scan_(scan) {}

    void walk_listed_folder(const std::string& folder_text) {
        std::error_code error;
        const fs::path folder = fs::weakly_canonical(path_from_utf8(folder_text), error);
        if (error) {
            return;
        }
        const fs::file_status status = fs::status(folder, error);
        if (error || !fs::is_directory(status)) {
            return;
        }
        if (!seen_.insert(path_to_utf8(folder)).second) {
            return;
        }
        walk(folder, 0);
    }

private:
    // False when the walk of the listed folder ends here: the entry limit was passed, or a
    // folder could not be read for a reason other than permission.
    bool walk(const fs::path& folder, int depth) {
        const std::size_t budget = scan_.entries_checked < kEntryLimit ? kEntryLimit - scan_.entries_checked : 0;
        std::vector<ListedEntry> entries;
        const ListingResult listing = list_folder(folder, budget + 1, entries);
        if (listing == ListingResult::permission_denied) {
            return true;  // skipped, and the walk goes on beside it
        }
        FolderFiles files;
        bool within_limit = true;
        for (const ListedEntry& entry : entries) {
            if (++scan_.entries_checked > kEntryLimit) {
                within_limit = false;
                break;
            }
            if (entry.kind != ListedKind::other) {
                const bool enter =
                    entry.kind == ListedKind::folder && depth <= kDeepestEnteredFolder && entry.name.front() != '.';
                if (enter && !walk(folder / entry.name, depth + 1)) {
                    within_limit = false;
                    break;
                }
                continue;
            }
            consider_file(folder, entry.name, files);
            if (scan_.entries_checked > kEntryLimit) {  // passed in what a cue sheet names
                within_limit = false;
                break;
            }
        }
        drop_track_files(folder, files);
        return within_limit && listing == ListingResult::complete;
    }

    // What the walk of one folder keeps until its end: the candidates it found in the folder
    // itself, and the names of the files that its cue sheets name, whose sheets stand for those
    // of them that lie in the folder, wherever the listing put them.
    struct FolderFiles {
        std::vector<std::pair<std::size_t, std::string>> candidates;  // index in the scan, entry_name_key
        std::vector<std::string> named_by_sheets;                     // as the sheets write them
    };

    // Only a folder with candidates of its own has track files to drop, so the names are
    // resolved only then.
    void drop_track_files(const fs::path& folder, const FolderFiles& files) {
        if (files.candidates.empty() || files.named_by_sheets.empty()) {
            return;
        }
        std::set<std::string> track_files;  // entry_name_key of each that lies in the folder
        for (const std::string& name : files.named_by_sheets) {
            if (const std::optional<fs::path> path = cue_track_file_path(folder, name);
                path && path->parent_path() == folder) {
                track_files.insert(entry_name_key(path_to_utf8(path->filename())));
            }
        }
        // From the last one back, so that the earlier indexes still hold.
        for (auto candidate = files.candidates.rbegin(); candidate != files.candidates.rend(); ++candidate) {
            if (track_files.contains(candidate->second)) {
                scan_.candidates.erase(scan_.candidates.begin() + static_cast<std::ptrdiff_t>(candidate->first));
            }
        }
    }

    // The bytes of the track files a cue sheet names. Each of them counts as an entry examined,
    // since each may cost a look at the file system as an entry does: a folder of sheets that
    // name many files costs no more than as many plain entries (a sheet names 99 at most; the
    // walk ends after the one whose files pass the limit). Empty when the sheet cannot be read or
    // parsed, or a file cannot be measured (see image_file_size).
    std::optional<std::uintmax_t> cue_image_size(const fs::path& folder, const fs::path& sheet_path,
                                                 FolderFiles& files) {
        std::optional<CueSheet> sheet = read_cue_sheet(sheet_path);
        if (!sheet) {
            return std::nullopt;
        }
        scan_.entries_checked += static_cast<int>(sheet->files.size());
        std::optional<std::uintmax_t> total = 0;
        for (CueFile& file : sheet->files) {
            // Measured only up to the first that cannot be: the sheet is no candidate then.
            const std::optional<fs::path> path = total ? cue_track_file_path(folder, file.name) : std::nullopt;
            if (path) {
                const std::optional<std::uintmax_t> size = image_file_size(*path);
                total = size ? std::optional(*total + *size) : std::nullopt;
            }
            files.named_by_sheets.push_back(std::move(file.name));
        }
        return total;
    }

    // The bytes of a file of an image. Empty when it cannot be measured or is a cloud
    // placeholder, which opening would download whole behind the player's back.
    static std::optional<std::uintmax_t> image_file_size(const fs::path& file) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(file, error);
        if (error || is_cloud_placeholder(file)) {
            return std::nullopt;
        }
        return size;
    }

    void consider_file(const fs::path& folder, const fs::path::string_type& name, FolderFiles& files) {
        const std::string extension = folded_extension(std::basic_string_view<fs::path::value_type>(name));
        const ImageKindRow* const kind = image_kind_of_extension(extension);
        const bool archive = kind == nullptr && is_archive(extension);
        if (kind == nullptr && !archive) {
            return;
        }
        // An archive that may hold an image is judged as a compressed image is.
        const SearchSize search_size = archive ? SearchSize::compressed : kind->search_size;
        const fs::path file = folder / name;
        std::optional<std::uintmax_t> size;
        if (search_size == SearchSize::track_files) {
            size = cue_image_size(folder, file, files);
        } else {
            size = image_file_size(file);
        }
        if (!size || !plausible_size(search_size, *size)) {
            return;
        }
        const int name_rank = disc_name_rank(path_to_utf8(file.filename()));
        if (archive) {
            if (name_rank == 0) {
                scan_.archives.push_back(path_to_utf8(file));
            }
            return;
        }
        files.candidates.emplace_back(scan_.candidates.size(), entry_name_key(path_to_utf8(name)));
        scan_.candidates.push_back({name_rank, path_to_utf8(file)});
    }

    DiscCandidateScan& scan_;
    std::set<std::string> seen_;  // canonical texts of the listed folders walked so far
};

}  // namespace

int disc_name_rank(std::string_view file_name) {
    std::string folded(file_name);
    std::transform(folded.begin(), folded.end(), folded.begin(), ascii_lower<char>);
    for (const std::string_view token : {"ornath", "vorn", "93016"}) {
        if (folded.find(token) != std::string::npos) {
            return 0;
        }
    }
    return 1;
}

DiscCandidateScan scan_for_disc_candidates(const std::vector<std::string>& folders) {
    DiscCandidateScan scan;
    CandidateWalk walk(scan);
    for (const std::string& folder : folders) {
        walk.walk_listed_folder(folder);
    }
    return scan;
}

}  // namespace vorn
