#pragma once
// The disc search over a given folder list, with the checks of each candidate passed in (the
// real search checks with disc_is_supported; tests watch which candidates are checked).
#include <functional>
#include <string>
#include <vector>

namespace vorn {

struct DiscCandidateChecks {
    // Whether the image at a UTF-8 path is the supported release.
    std::function<bool(const std::string& path)> is_supported;
    // Why the image is_supported has just turned down cannot be used, in a sentence or two.
    std::function<std::string(const std::string& path)> why_not_supported;
    // Why the archive at a UTF-8 path cannot be used, when its first bytes are an archive's;
    // otherwise empty.
    std::function<std::string(const std::string& path)> why_archive_unusable;
};

// A file the search found and could not use, and why.
struct UnusableDisc {
    std::string path;  // UTF-8, as the walk reached it
    std::string reason;
};

struct DiscSearchResult {
    std::string found;  // UTF-8 path of the supported image, or empty
    // When none was found: at most three files that were, those whose names suggest the game
    // first: the images checked and turned down, in the order they were checked, and the
    // archives beside them.
    std::vector<UnusableDisc> unusable;
};

// Walks the folders, puts the images whose names suggest this game first (otherwise keeping
// walk order), and checks at most the first 40. The first that passes is the one found.
DiscSearchResult find_supported_disc(const std::vector<std::string>& folders, const DiscCandidateChecks& checks);

}  // namespace vorn
