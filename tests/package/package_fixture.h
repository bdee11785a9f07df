#pragma once
// A scratch folder for each test of the package layout, and small helpers to lay out files in it.
#include "platform/environment.h"
#include "platform/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

class PackageTest : public ::testing::Test {
protected:
    PackageTest() : folder_(path_from_utf8("vorn-pkg-\xC3\xA9t\xC3\xA9")) {}
    ~PackageTest() override {
        for (const auto& [name, value] : saved_environment_) {
            value ? env_set(name, *value) : env_remove(name);
        }
    }

    const std::filesystem::path& root() const { return folder_.path(); }

    // Sets or removes a variable for this test only.
    void set_env(const std::string& name, const std::optional<std::string>& value) {
        saved_environment_.emplace_back(name, env_get(name));
        value ? env_set(name, *value) : env_remove(name);
    }

    static void write_file(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static void make_folder(const std::filesystem::path& path) { std::filesystem::create_directories(path); }

private:
    TempFolder folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_environment_;
};

}  // namespace vorn::test
