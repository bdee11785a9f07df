#pragma once
// A fresh, empty folder for one test, removed with everything in it when the test ends, and the
// names in a folder.
#include "platform/text.h"

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <system_error>

namespace vorn::test {

class TempFolder {
public:
    // The name may hold non-ASCII letters, so that paths beyond ASCII are exercised.
    explicit TempFolder(const std::filesystem::path& name_prefix = "vorn-test") {
        std::random_device random;
        std::filesystem::path base = std::filesystem::temp_directory_path();
        do {
            std::filesystem::path name = name_prefix;
            name += "-";
            name += std::to_string(random());
            path_ = base / name;
        } while (!std::filesystem::create_directories(path_));
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The names of the entries of a folder (none when it cannot be listed).
inline std::set<std::string> files_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.insert(path_to_utf8(entry.path().filename()));
    }
    return names;
}

}  // namespace vorn::test
