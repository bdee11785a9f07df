#include "platform/links.h"

#include "platform/win/handle.h"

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
        if (tag == 0 || IsReparseTagNameSurrogate(tag)) {
            return OwnEntryKind::link;
        }
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? OwnEntryKind::folder : OwnEntryKind::file;
}

}  // namespace vorn
