#include "prepare/free_space.h"

#include "platform/text.h"

#include <system_error>

namespace vorn {

std::uint64_t bytes_used_below(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::uint64_t used = 0;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        std::error_code entry_error;
        if (walk->is_regular_file(entry_error)) {
            const std::uintmax_t size = walk->file_size(entry_error);
            if (!entry_error) {
                used += size;
            }
        }
    }
    return used;
}

std::uint64_t required_free_bytes(std::uint64_t used) {
    constexpr std::uint64_t kWanted = 734003200;   // 700 MiB
    constexpr std::uint64_t kMinimum = 314572800;  // 300 MiB
    return used <= kWanted - kMinimum ? kWanted - used : kMinimum;
}

std::optional<std::uint64_t> free_space_shortfall_mb(std::uint64_t required, std::uint64_t available) {
    if (available >= required) {
        return std::nullopt;
    }
    return (required - available + 1048575) >> 20;
}

std::string not_enough_space_message(std::uint64_t mb, const std::filesystem::path& game_cache) {
    return "There is not enough free space to prepare the game.\n\nFree up about " + std::to_string(mb) +
           " MB more on the drive that holds\n" + path_to_utf8(game_cache) + "\nand open VORN-Cairn2 again.";
}

std::optional<std::uint64_t> available_space_of_volume(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (error) {
        return std::nullopt;
    }
    return space.available;
}

}  // namespace vorn
