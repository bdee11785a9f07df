#include "disc_search/remembered_disc_path.h"

#include "platform/files.h"

#include <filesystem>

namespace vorn {
namespace {

// One path and its line feed. A longer file is none this launcher wrote, and reads as unreadable.
constexpr std::size_t kLongestRememberedPath = 64 * 1024;

std::filesystem::path remembered_disc_file(const std::filesystem::path& settings_folder) {
    return settings_folder / "iso.cfg";
}

}  // namespace

std::string read_remembered_disc_path(const std::filesystem::path& settings_folder) {
    std::string path = read_whole_file(remembered_disc_file(settings_folder), kLongestRememberedPath);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) {
        path.pop_back();
    }
    return path;
}

void remember_disc_path(const std::filesystem::path& settings_folder, const std::string& path) {
    write_file_atomically(remembered_disc_file(settings_folder), path + "\n");
}

}  // namespace vorn
