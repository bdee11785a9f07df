#include "platform/folders.h"

#include "platform/environment.h"
#include "platform/text.h"
#include "platform/win/support.h"
#include "platform/win/wine_links.h"

#include <optional>
#include <string>

namespace vorn {
namespace {

using win::FindSearch;

bool is_dot_or_dot_dot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Only symbolic links and junctions lead elsewhere. Other reparse points, such as the folders
// of a cloud drive, are real folders and are walked.
ListedKind kind_of(const WIN32_FIND_DATAW& data) {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return ListedKind::other;
    }
    const bool is_link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                         (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK || data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    return is_link ? ListedKind::linked_folder : ListedKind::folder;
}

}  // namespace

ListingResult list_folder(const std::filesystem::path& folder, std::size_t max_entries,
                          std::vector<ListedEntry>& entries) {
    const std::wstring pattern = (folder / L"*").native();
    WIN32_FIND_DATAW data{};
    const FindSearch find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH));
    if (!find) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {  // the root of an empty drive has not even "."
            return ListingResult::complete;
        }
        return error == ERROR_ACCESS_DENIED ? ListingResult::permission_denied : ListingResult::failed;
    }
    std::size_t listed = 0;
    do {
        if (is_dot_or_dot_dot(data.cFileName)) {
            continue;
        }
        if (listed == max_entries) {
            return ListingResult::complete;
        }
        entries.push_back({data.cFileName, kind_of(data)});
        ++listed;
    } while (FindNextFileW(find.get(), &data));
    return GetLastError() == ERROR_NO_MORE_FILES ? ListingResult::complete : ListingResult::failed;
}

namespace {

using win::final_path_below;

// The C run time's view of symbolic links on Windows follows junctions, so the walk is done here
// by attributes: a reparse point (symbolic link or junction) is never entered. Under Wine the walk
// also carries the final path each entry must have to be no Unix link (platform/win/wine_links.h),
// and stops at any other; elsewhere it carries nothing.
bool remove_entry(const std::wstring& path, const std::wstring& expected_final_path, DWORD attributes,
                  std::error_code& error);

bool remove_children(const std::wstring& folder, const std::wstring& folder_final_path, std::error_code& error) {
    WIN32_FIND_DATAW found{};
    const FindSearch search(
        FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
    if (!search) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            return true;
        }
        error.assign(static_cast<int>(code), std::system_category());
        return false;
    }
    do {
        if (is_dot_or_dot_dot(found.cFileName)) {
            continue;
        }
        if (!remove_entry(folder + L"\\" + found.cFileName, final_path_below(folder_final_path, found.cFileName),
                          found.dwFileAttributes, error)) {
            return false;
        }
    } while (FindNextFileW(search.get(), &found));
    const DWORD code = GetLastError();
    if (code != ERROR_NO_MORE_FILES) {
        error.assign(static_cast<int>(code), std::system_category());
        return false;
    }
    return true;
}

bool remove_entry(const std::wstring& path, const std::wstring& expected_final_path, DWORD attributes,
                  std::error_code& error) {
    if (!expected_final_path.empty() && !win::resolves_to(path, expected_final_path)) {
        error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool reparse_point = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (folder && !reparse_point && !remove_children(path, expected_final_path, error)) {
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
    const std::optional<std::wstring> expected_final_path = win::expected_final_path(path);
    if (!expected_final_path) {
        error.assign(static_cast<int>(GetLastError()), std::system_category());
        return;
    }
    remove_entry(native, *expected_final_path, attributes, error);
}

// The invariant upper-case mapping is the table NTFS compares names by (and CompareStringOrdinal
// with case ignored). The name goes through the same conversion as path_from_utf8, so two names
// that become one path get one key.
std::string entry_name_key(std::string_view name) {
    const std::wstring wide = win::widen(name);
    if (wide.empty()) {
        return {};
    }
    std::wstring upper(wide.size(), L'\0');
    const int written =
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), static_cast<int>(wide.size()), upper.data(),
                      static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (written <= 0) {
        return win::narrow(wide);  // not expected with these arguments; the name unfolded
    }
    upper.resize(static_cast<std::size_t>(written));
    return win::narrow(upper);
}

std::optional<std::filesystem::path> local_app_data_folder() {
    const std::optional<std::string> value = env_get("LOCALAPPDATA");
    if (!value || value->empty()) {
        return std::nullopt;
    }
    return path_from_utf8(*value);
}

std::optional<std::string> user_home_folder() {
    std::optional<std::string> home = env_get("USERPROFILE");
    if (home && home->empty()) {
        return std::nullopt;
    }
    return home;
}

std::optional<std::string> roaming_settings_folder() { return env_get("APPDATA"); }

// Under Wine, USERPROFILE is a fresh folder inside the Wine prefix; the player's own files are in
// the Linux home, which Wine names in WINEHOMEDIR, and on the drives Wine maps the root to (Z:).
std::optional<LinuxUserFolders> linux_user_folders() {
    if (!win::running_under_wine()) {
        return std::nullopt;
    }
    LinuxUserFolders folders{.root_prefix = "Z:", .home = std::nullopt, .settings = std::nullopt};
    if (std::optional<std::string> nt_home = env_get("WINEHOMEDIR")) {
        folders.home = dos_path_of_nt_path(*nt_home);
    }
    if (folders.home) {
        folders.settings = *folders.home + "/.config";
    }
    return folders;
}

std::vector<std::string> fixed_drives() {
    std::vector<std::string> drives;
    const DWORD present = GetLogicalDrives();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if ((present & (DWORD{1} << (letter - 'A'))) == 0) {
            continue;
        }
        const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
        if (GetDriveTypeW(root) == DRIVE_FIXED) {
            drives.push_back(std::string{letter, ':'});
        }
    }
    return drives;
}

}  // namespace vorn
