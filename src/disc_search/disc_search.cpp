#include "disc_search/disc_search.h"

#include "disc/disc_identification.h"
#include "disc/file_signature.h"
#include "disc_search/disc_search_folders.h"

namespace vorn {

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
