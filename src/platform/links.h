#pragma once
// Links: what an entry is by itself, never what it leads to, so that the update machinery can
// refuse to move, delete or create anything through a symbolic link or a junction.
#include <filesystem>
#include <system_error>

namespace vorn {

enum class OwnEntryKind {
    absent,
    folder,   // a real folder
    file,     // a real file
    link,     // a symbolic link (dangling or not), a junction, or another entry that stands for one elsewhere
    other,    // a device, a FIFO, a socket
    unknown,  // the query failed
};

// The entry at path itself. On Windows a reparse point counts as a link when its tag says it
// stands for another entry (symbolic links, junctions) and as what it holds otherwise (a cloud
// drive's folders are real folders). Under Wine a Unix link counts as a link too (found by its
// final path), except a dangling one, which Wine shows as nothing.
OwnEntryKind own_entry_kind(const std::filesystem::path& path);

// Renaming an entry, and deleting a file, a link or an empty folder, acting on the entry itself:
// a link is renamed or deleted as a link, never what it leads to. Deleting a missing entry is no
// error. Under Wine, which cannot act on a Unix link itself (it renames or deletes where the link
// leads), a link at `from` or `path` makes them fail instead.
void rename_entry(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);
void remove_entry(const std::filesystem::path& path, std::error_code& error);

}  // namespace vorn
