#pragma once
// What a status query says about a file-system entry, with "absent" kept apart from a query
// that failed: the package's decisions treat the two differently.
#include <filesystem>

namespace vorn {

enum class EntryState { absent, folder, regular_file, other, unknown };

// The entry itself (a symbolic link counts as other, not as what it names).
EntryState query_entry(const std::filesystem::path& path);

// Following symbolic links, as when a file is about to be opened.
EntryState query_target(const std::filesystem::path& path);

inline bool entry_exists(EntryState state) { return state != EntryState::absent && state != EntryState::unknown; }

}  // namespace vorn
