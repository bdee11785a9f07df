#include "package/fallback_build.h"

#include "json/current_record.h"
#include "package/entry_query.h"
#include "package/ready_build.h"

namespace vorn {
namespace {

std::filesystem::path from_record(const std::filesystem::path& game_cache, const CurrentBuildRecord& record,
                                  const std::filesystem::path& excluded) {
    const std::filesystem::path recorded = ready_build_path(game_cache, record);
    if (!recorded.empty() && recorded != excluded) {
        return recorded;
    }
    const std::filesystem::path previous = cache_relative_path(game_cache, record.previous);
    if (previous.empty()) {
        return {};
    }
    // A rejected exe leaves no file name, and the candidate names the folder itself.
    const std::filesystem::path candidate = previous / cache_relative_path(game_cache, record.exe).filename();
    return query_target(candidate) == EntryState::regular_file ? candidate : std::filesystem::path();
}

// Before packages had a builder, the launcher file was the game itself.
std::filesystem::path from_package_without_builder(const LauncherState& state) {
    const std::filesystem::path previous = state.install_path / "update" / "previous";
    if (entry_exists(query_entry(previous / "builder"))) {
        return {};
    }
    const std::filesystem::path candidate = previous / state.exe_path.filename();
    return query_target(candidate) == EntryState::regular_file ? candidate : std::filesystem::path();
}

}  // namespace

std::filesystem::path find_fallback_build(const LauncherState& state, const std::filesystem::path& excluded) {
    const std::filesystem::path& game_cache = state.game_cache_path;
    CurrentBuildRecord record;
    if (read_current_record(game_cache, record)) {
        if (std::filesystem::path found = from_record(game_cache, record, excluded); !found.empty()) {
            return found;
        }
    }
    return from_package_without_builder(state);
}

}  // namespace vorn
