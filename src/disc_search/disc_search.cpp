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
    return find_supported_disc(disc_candidate_folders(install_folder), checks);
}

}  // namespace vorn
