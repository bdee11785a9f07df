#include "platform/links.h"

#include <sys/stat.h>

#include <cerrno>

namespace vorn {

OwnEntryKind own_entry_kind(const std::filesystem::path& path) {
    struct stat own {};
    if (::lstat(path.c_str(), &own) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? OwnEntryKind::absent : OwnEntryKind::unknown;
    }
    if (S_ISLNK(own.st_mode)) {
        return OwnEntryKind::link;
    }
    if (S_ISDIR(own.st_mode)) {
        return OwnEntryKind::folder;
    }
    return S_ISREG(own.st_mode) ? OwnEntryKind::file : OwnEntryKind::other;
}

// rename and unlink act on a link itself.
void rename_entry(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
    std::filesystem::rename(from, to, error);
}

void remove_entry(const std::filesystem::path& path, std::error_code& error) { std::filesystem::remove(path, error); }

}  // namespace vorn
