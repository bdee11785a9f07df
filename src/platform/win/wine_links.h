#pragma once
// Unix symbolic links as the Windows build meets them under Wine. Wine shows one as what it leads
// to (a link to a folder as a reparse point of tag 0, a link to a file as that file, a dangling
// one as nothing), and deletes or moves what it leads to when asked to delete or move the link:
// no call acts on the link itself. Its final path gives it away, as that of a real entry is its
// folder's final path and its own name.
#include <filesystem>
#include <optional>
#include <string>

namespace vorn::win {

// Wine's ntdll exports wine_get_version; Windows' never does.
bool running_under_wine();

// The path the system resolves an entry to, without following a reparse point; nothing when it
// cannot be read.
std::optional<std::wstring> final_path(const std::wstring& path);

// The final path of the entry name in a folder of the given final path; empty for an empty one.
std::wstring final_path_below(const std::wstring& folder_final_path, const std::wstring& name);

// Whether the entry's final path is the one given (compared as Windows compares names).
bool resolves_to(const std::wstring& path, const std::wstring& expected_final_path);

// Under Wine, the final path the entry at path must have to be itself and no link; empty
// elsewhere, and nothing when its folder's final path cannot be read.
std::optional<std::wstring> expected_final_path(const std::filesystem::path& path);

// True under Wine when the existing entry at path is a Unix link, or cannot be told from one.
bool is_wine_link(const std::filesystem::path& path);

}  // namespace vorn::win
