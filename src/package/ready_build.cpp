#include "package/ready_build.h"

#include "package/entry_query.h"
#include "platform/text.h"

#include <string>
#include <system_error>

namespace vorn {

std::filesystem::path cache_relative_path(const std::filesystem::path& game_cache, std::string_view recorded) {
    if (!recorded.starts_with("builds/") || recorded.find("..") != std::string_view::npos ||
        recorded.find_first_of(":\\") != std::string_view::npos) {
        return {};
    }
    // The record separates with '/'; the player sees the path in the system's own form.
    std::filesystem::path path = game_cache / path_from_utf8(recorded);
    return path.make_preferred();
}

std::filesystem::path ready_build_path(const std::filesystem::path& game_cache, const CurrentBuildRecord& record) {
    const std::filesystem::path exe = cache_relative_path(game_cache, record.exe);
    if (exe.empty() || query_target(exe) != EntryState::regular_file) {
        return {};
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(exe, error);
    if (error || size == 0 || std::to_string(size) != record.exe_bytes) {
        return {};
    }
    return exe;
}

std::filesystem::path find_ready_build(const LauncherState& state) {
    CurrentBuildRecord record;
    if (!read_current_record(state.game_cache_path, record) || record.build_key != state.build_key) {
        return {};
    }
    return ready_build_path(state.game_cache_path, record);
}

}  // namespace vorn
