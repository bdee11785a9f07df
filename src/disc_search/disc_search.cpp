#include "disc_search/disc_search.h"

#include "core/output.h"
#include "disc/disc_identification.h"
#include "disc/file_signature.h"
#include "disc_search/disc_candidates.h"
#include "disc_search/disc_search_folders.h"

#include <algorithm>

namespace vorn {
namespace {

// Opening an image costs a few reads; a computer full of other games must not make the search
// open every one of them.
constexpr std::size_t kMostCandidatesChecked = 40;
// As many as a player reads in a dialog. Each archive listed costs a read of its first bytes.
constexpr std::size_t kMostUnusableListed = 3;

struct TurnedDown {
    int name_rank;
    UnusableDisc disc;
};

// The images turned down whose names suggest the game, then the archives (whose names all do),
// then the other images turned down; at most kMostUnusableListed of them.
std::vector<UnusableDisc> unusable_finds(const std::vector<TurnedDown>& turned_down,
                                         const std::vector<std::string>& archives, const DiscCandidateChecks& checks) {
    std::vector<UnusableDisc> listed;
    const auto list_images_of_rank = [&](int rank) {
        for (const TurnedDown& image : turned_down) {
            if (image.name_rank == rank && listed.size() < kMostUnusableListed) {
                listed.push_back(image.disc);
            }
        }
    };
    list_images_of_rank(0);
    for (std::size_t i = 0; i < archives.size() && listed.size() < kMostUnusableListed; ++i) {
        if (std::string reason = checks.why_archive_unusable(archives[i]); !reason.empty()) {
            listed.push_back({archives[i], std::move(reason)});
        }
    }
    list_images_of_rank(1);
    return listed;
}

}  // namespace

DiscSearchResult find_supported_disc(const std::vector<std::string>& folders, const DiscCandidateChecks& checks) {
    DiscCandidateScan scan = scan_for_disc_candidates(folders);
    std::stable_sort(scan.candidates.begin(), scan.candidates.end(),
                     [](const DiscCandidate& a, const DiscCandidate& b) { return a.name_rank < b.name_rank; });
    log_line("[main] disc search: %d entries checked, %zu candidate images\n", scan.entries_checked,
             scan.candidates.size());
    std::vector<TurnedDown> turned_down;
    const std::size_t checked = std::min(scan.candidates.size(), kMostCandidatesChecked);
    for (std::size_t i = 0; i < checked; ++i) {
        const DiscCandidate& candidate = scan.candidates[i];
        if (checks.is_supported(candidate.path)) {
            log_line("[main] disc found: %s\n", candidate.path.c_str());
            return {candidate.path, {}};
        }
        if (turned_down.size() < kMostUnusableListed) {
            turned_down.push_back({candidate.name_rank, {candidate.path, checks.why_not_supported(candidate.path)}});
        }
    }
    return {{}, unusable_finds(turned_down, scan.archives, checks)};
}

DiscSearchResult disc_search(DiscReader& reader, const std::string& install_folder) {
    const DiscCandidateChecks checks{
        .is_supported = [&reader](const std::string& path) { return disc_is_supported(reader, path); },
        .why_not_supported =
            [&reader](const std::string& path) { return disc_unusable_reason(disc_verdict(reader, path)); },
        // Only the first bytes: the search never opens an archive as an image.
        .why_archive_unusable =
            [](const std::string& path) {
                return file_signature(path) == FileSignature::archive
                           ? disc_unusable_reason({DiscVerdict::Kind::archive, {}})
                           : std::string();
            },
    };
    DiscSearchResult result = find_supported_disc(disc_candidate_folders(install_folder), checks);
    if (result.found.empty()) {
        // The last image turned down is not kept open while the player reads why: on Windows that
        // would keep the player from moving, replacing or deleting it meanwhile.
        disc_close(reader);
    }
    return result;
}

}  // namespace vorn
