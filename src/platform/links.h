#pragma once
// Links: what an entry is by itself, never what it leads to, so that the update machinery can
// refuse to move, delete or create anything through a symbolic link or a junction.
#include <filesystem>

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
// drive's folders are real folders). Wine shows a Unix link to a folder as a reparse point of
// tag 0, which no Windows file system uses, and so counts as a link; a Unix link to a file it
// shows as that file, and a dangling one as nothing.
OwnEntryKind own_entry_kind(const std::filesystem::path& path);

}  // namespace vorn
