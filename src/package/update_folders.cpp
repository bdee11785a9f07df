#include "package/update_folders.h"

#include "platform/links.h"

namespace vorn {
namespace {

bool absent_or(const std::filesystem::path& path, OwnEntryKind kind) {
    const OwnEntryKind own = own_entry_kind(path);
    return own == OwnEntryKind::absent || own == kind;
}

}  // namespace

bool update_folders_are_real(const std::filesystem::path& update_folder) {
    const std::filesystem::path staging = update_folder / "new";
    return absent_or(update_folder, OwnEntryKind::folder) &&
           absent_or(update_folder / "previous", OwnEntryKind::folder) && absent_or(staging, OwnEntryKind::folder) &&
           absent_or(staging / "VORN-Cairn2", OwnEntryKind::folder) &&
           absent_or(update_folder / "swap.lock", OwnEntryKind::file);
}

}  // namespace vorn
