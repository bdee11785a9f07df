#include "platform/remove_tree.h"

#include "platform/win/windows_api.h"

#include <string>

namespace vorn {
namespace {

// The C run time's view of symbolic links on Windows follows junctions, so the walk is done here
// by attributes: a reparse point (symbolic link or junction) is never entered.
bool remove_entry(const std::wstring& path, DWORD attributes, std::error_code& error);

bool remove_children(const std::wstring& folder, std::error_code& error) {
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            return true;
        }
        error.assign(static_cast<int>(code), std::system_category());
        return false;
    }
    struct SearchCloser {
        HANDLE handle;
        ~SearchCloser() { FindClose(handle); }
    } closer{search};
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        if (!remove_entry(folder + L"\\" + name, found.dwFileAttributes, error)) {
            return false;
        }
    } while (FindNextFileW(search, &found));
    const DWORD code = GetLastError();
    if (code != ERROR_NO_MORE_FILES) {
        error.assign(static_cast<int>(code), std::system_category());
        return false;
    }
    return true;
}

bool remove_entry(const std::wstring& path, DWORD attributes, std::error_code& error) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool reparse_point = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (folder && !reparse_point && !remove_children(path, error)) {
        return false;
    }
    // A folder link or junction goes with RemoveDirectoryW, which removes the link, not its target.
    const BOOL removed = folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
    if (!removed) {
        error.assign(static_cast<int>(GetLastError()), std::system_category());
        return false;
    }
    return true;
}

}  // namespace

void remove_tree(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    const std::wstring native = path.native();
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            error.assign(static_cast<int>(code), std::system_category());
        }
        return;
    }
    remove_entry(native, attributes, error);
}

}  // namespace vorn
