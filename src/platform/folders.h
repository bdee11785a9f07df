#pragma once
// Folders: listing one, deleting a tree, how the file system tells entry names apart, and the
// user's own folders that the launcher and other programs keep their files in.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vorn {

// Listing the entries of one folder, for walks that must stay inside the folders they are given:
// links to folders are told apart from real folders, so that a walk never enters one.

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

// Deletes the entry and, for a real folder, everything below it, staying inside the tree it was
// given: a symbolic link or a junction is removed itself and never followed. A missing entry is
// no error. Under Wine, which cannot remove a Unix link itself, meeting one (at path or below)
// stops the removal with an error instead.
void remove_tree(const std::filesystem::path& path, std::error_code& error);

// The UTF-8 entry name in the form the file system compares names in: two names name the same
// entry of a folder exactly when their keys are equal. Windows ignores letter case; elsewhere a
// name is its own key.
std::string entry_name_key(std::string_view name);

// The per-user folder for local application data, where the launcher keeps what it cannot keep
// beside the package: LOCALAPPDATA on Windows; on POSIX LOCALAPPDATA when set, else
// XDG_DATA_HOME, else ~/.local/share. Nothing when none of them is set (an empty or, on POSIX,
// relative value counts as unset).
std::optional<std::filesystem::path> local_app_data_folder();

// The user's home folder, as UTF-8: USERPROFILE on Windows, HOME on POSIX; nothing when that
// variable is unset or empty.
std::optional<std::string> user_home_folder();

// The folder of the user's roaming program settings, as UTF-8: APPDATA on Windows, whenever it is
// set; on POSIX XDG_CONFIG_HOME, or HOME + "/.config" when that is unset or empty.
std::optional<std::string> roaming_settings_folder();

// The Linux user's folders as this process reaches them: natively, as they are; from the Windows
// build under Wine or Proton, through drive Z:, where Wine shows the Linux root.
struct LinuxUserFolders {
    // What an absolute Linux path is prefixed with to be opened here: "" natively, "Z:" under Wine.
    std::string root_prefix;
    // HOME natively; under Wine the folder WINEHOMEDIR names ("Z:\home\deck"). Nothing when the
    // variable is unset or unusable.
    std::optional<std::string> home;
    // The XDG settings folder: natively XDG_CONFIG_HOME, else home + "/.config"; under Wine
    // home + "/.config".
    std::optional<std::string> settings;
};

// Nothing on Windows outside Wine: there the Linux side does not exist.
std::optional<LinuxUserFolders> linux_user_folders();

// The DOS path of an NT path of the "\??\" form on a drive: "\??\Z:\home\deck" is
// "Z:\home\deck". Nothing for any other text (empty, another prefix, no drive letter).
std::optional<std::string> dos_path_of_nt_path(std::string_view nt_path);

// The fixed drives ("C:", "D:"), in letter order: where EmuDeck for Windows keeps its ROMs. None
// on POSIX.
std::vector<std::string> fixed_drives();

}  // namespace vorn
