#include "platform/files.h"
#include "platform/win/support.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace vorn {
namespace {

std::string content_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The target held open without delete sharing, as an antivirus scanner holds a fresh file, for a
// while: a short hold only delays the replacement, a long one makes it fail cleanly.
TEST(WriteFileAtomically, WaitsForAFileHeldOpenForAMoment) {
    struct Case {
        std::chrono::milliseconds held;
        bool replaced;
    };
    for (const Case& c : {Case{std::chrono::milliseconds(300), true}, Case{std::chrono::milliseconds(3000), false}}) {
        SCOPED_TRACE(c.held.count());
        const test::TempFolder folder;
        const std::filesystem::path target = folder.path() / "current.json";
        ASSERT_TRUE(write_file_atomically(target, "old"));
        const HANDLE scanner = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
        std::thread release([&] {
            std::this_thread::sleep_for(c.held);
            CloseHandle(scanner);
        });

        const auto started = std::chrono::steady_clock::now();
        const bool replaced = write_file_atomically(target, "new");
        const auto took = std::chrono::steady_clock::now() - started;
        release.join();

        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(content_of(target), c.replaced ? "new" : "old");
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "current.json.tmp"));
        if (c.replaced) {
            EXPECT_GE(took, c.held - std::chrono::milliseconds(50));
        }
    }
}

}  // namespace
}  // namespace vorn
