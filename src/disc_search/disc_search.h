#pragma once
// Looking for the supported disc image on the computer, when the player named none and none is
// remembered: the candidates of the walk (disc_candidates.h) through the folders of
// disc_search_folders.h, the images whose names suggest the game checked first. The search over a
// given folder list takes the checks of each candidate as they are passed in (tests watch which
// candidates are checked); the launcher's search checks them with the disc reader.
#include "disc/disc_reader.h"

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

// The first supported image found in disc_candidate_folders(install_folder), or, when there is
// none, the files found that cannot be used, and why. The image found stays open in reader (the
// caller closes it); after a miss no image is open.
DiscSearchResult disc_search(DiscReader& reader, const std::string& install_folder);

}  // namespace vorn
