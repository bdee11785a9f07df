#pragma once
// The names in a package root that belong to the user or to the launcher's own state, which a
// package update never replaces.
#include <string_view>

namespace vorn {

// data, saves, screenshots, build, memcard, memcard-backups, update, disc, in any ASCII case.
bool is_reserved_name(std::string_view name);

}  // namespace vorn
