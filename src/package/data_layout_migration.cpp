#include "package/data_layout_migration.h"

#include "package/entry_query.h"
#include "platform/text.h"

#include <system_error>

namespace vorn {

void migrate_folder(const std::filesystem::path& base, std::string_view from, std::string_view to) {
    const std::filesystem::path source = base / path_from_utf8(from);
    const std::filesystem::path target = base / path_from_utf8(to);
    if (query_target(source) != EntryState::folder) {
        return;
    }
    // Only an entry that is definitely there stops the move; an error while asking does not.
    if (entry_exists(query_entry(target))) {
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(target.parent_path(), ignored);
    std::filesystem::rename(source, target, ignored);
}

void migrate_data_layout(const std::filesystem::path& base) {
    if (entry_exists(query_entry(base / "tools" / "build.js"))) {
        return;
    }
    migrate_folder(base, "build", "data");
    if (query_target(base / "build") != EntryState::folder) {
        migrate_folder(base, "data/shots", "screenshots");
    }
    migrate_folder(base, "memcard", "saves/memcard");
    migrate_folder(base, "memcard-backups", "saves/memcard-backups");
}

}  // namespace vorn
