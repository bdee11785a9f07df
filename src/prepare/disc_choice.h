#pragma once
// Choosing the disc image to prepare from: the --iso option, the remembered image, the search,
// and the not-found dialogs.
#include <string>

namespace vorn {

// The UTF-8 path of a supported image, or empty when there is none to use (the reason has been
// shown). Leaves no image open in the reader.
std::string choose_disc_for_preparation();

}  // namespace vorn
