#pragma once
// A scratch tree for the disc search: sparse files stand in for disc images, since only their
// names and sizes matter until one is opened.
#include "package/package_fixture.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vorn::test {

inline constexpr std::uintmax_t kDvdImageSize = 4'700'000'000;

class DiscSearchTest : public PackageTest {
protected:
    // A sparse file of the given size at root()/relative.
    void make_image(const std::filesystem::path& relative, std::uintmax_t size = kDvdImageSize) {
        const std::filesystem::path path = root() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).close();
        std::error_code error;
        std::filesystem::resize_file(path, size, error);
        ASSERT_FALSE(error) << path << ": " << error.message();
    }

    // The UTF-8 text of root()/relative, as a folder list holds it.
    std::string folder(const std::filesystem::path& relative) const { return path_to_utf8(root() / relative); }

    // The path the walk reports for root()/relative: below the canonical form of the root.
    std::string walked(const std::filesystem::path& relative) const {
        std::filesystem::path path = std::filesystem::weakly_canonical(root()) / relative;
        return path_to_utf8(path.make_preferred());
    }
};

}  // namespace vorn::test
