#pragma once
// Listing the entries of one folder, for walks that must stay inside the folders they are given:
// links to folders are told apart from real folders, so that a walk never enters one.
#include <cstddef>
#include <filesystem>
#include <vector>

namespace vorn {

enum class ListedKind {
    folder,         // a real folder
    linked_folder,  // a symbolic link or junction that leads to a folder
    other,          // a file, a link to one, a dangling link, a device...
};

struct ListedEntry {
    std::filesystem::path::string_type name;
    ListedKind kind = ListedKind::other;
};

enum class ListingResult {
    complete,           // every entry (up to the limit) was listed
    permission_denied,  // the folder could not be opened for lack of rights
    failed,             // it could not be opened for another reason, or reading it stopped
};

// Appends the entries of folder, except "." and "..", in the platform's listing order, until
// max_entries were appended. On failed, the entries read before the error stay appended.
ListingResult list_folder(const std::filesystem::path& folder, std::size_t max_entries,
                          std::vector<ListedEntry>& entries);

}  // namespace vorn
