#include "platform/links.h"

#include "platform/win/support.h"
#include "platform/win/wine_links.h"

namespace vorn {
namespace {

// Only a search reports a reparse point's tag without opening it. Nothing when it cannot.
bool reparse_tag_of(const std::filesystem::path& path, DWORD& tag) {
    const std::wstring name = path.filename().native();
    if (name.find_first_of(L"*?") != std::wstring::npos) {
        return false;  // a pattern, not a name
    }
    WIN32_FIND_DATAW data{};
    const win::FindSearch search(
        FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (!search) {
        return false;
    }
    tag = data.dwReserved0;
    return true;
}

}  // namespace

OwnEntryKind own_entry_kind(const std::filesystem::path& path) {
    // The attributes of the entry itself: GetFileAttributesW does not follow a reparse point.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? OwnEntryKind::absent
                                                                            : OwnEntryKind::unknown;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        DWORD tag = 0;
        if (!reparse_tag_of(path, tag)) {
            return OwnEntryKind::unknown;
        }
        // Wine shows a Unix link to a folder as a reparse point of tag 0, which no file system of
        // Windows uses.
        if (tag == 0 || IsReparseTagNameSurrogate(tag)) {
            return OwnEntryKind::link;
        }
    }
    if (win::is_wine_link(path)) {
        return OwnEntryKind::link;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? OwnEntryKind::folder : OwnEntryKind::file;
}

namespace {

const std::error_code kWineLink = std::make_error_code(std::errc::too_many_symbolic_link_levels);

// Whether the entry exists at all; a failed query counts as existing, and the operation then
// reports its own error.
bool entry_is_there(const std::filesystem::path& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    const DWORD code = GetLastError();
    return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
}

}  // namespace

// The C run time renames and deletes a symbolic link or junction itself on Windows proper.
void rename_entry(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
    if (entry_is_there(from) && win::is_wine_link(from)) {
        error = kWineLink;
        return;
    }
    std::filesystem::rename(from, to, error);
}

void remove_entry(const std::filesystem::path& path, std::error_code& error) {
    if (entry_is_there(path) && win::is_wine_link(path)) {
        error = kWineLink;
        return;
    }
    std::filesystem::remove(path, error);
}

}  // namespace vorn
