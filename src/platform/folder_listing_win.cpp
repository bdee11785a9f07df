#include "platform/folder_listing.h"

#include "platform/win/windows_api.h"

#include <memory>

namespace vorn {
namespace {

struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};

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
    const HANDLE first = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                          FIND_FIRST_EX_LARGE_FETCH);
    if (first == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {  // the root of an empty drive has not even "."
            return ListingResult::complete;
        }
        return error == ERROR_ACCESS_DENIED ? ListingResult::permission_denied : ListingResult::failed;
    }
    const std::unique_ptr<void, FindCloser> find(first);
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

}  // namespace vorn
