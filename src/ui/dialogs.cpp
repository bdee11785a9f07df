#include "ui/dialogs.h"

namespace vorn {

// No dialog can be shown yet: every question gets its default answer, as when a dialog fails.
int ask_choice(const std::string&, const std::string&, const std::vector<std::string>&, int default_choice) {
    return default_choice;
}

std::string choose_disc_image() { return {}; }

}  // namespace vorn
