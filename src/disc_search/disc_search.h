#pragma once
// Looking for the supported disc image on the computer, when the player named none and none is
// remembered. The folder list is in disc_search/disc_search_folders.h.
#include "disc/disc_reader.h"
#include "disc_search/disc_search_core.h"

#include <string>

namespace vorn {

// The first supported image found in disc_candidate_folders(install_folder), or, when there is
// none, the files found that cannot be used, and why. The image found stays open in reader (the
// caller closes it); after a miss no image is open.
DiscSearchResult disc_search(DiscReader& reader, const std::string& install_folder);

}  // namespace vorn
