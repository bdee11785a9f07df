#include "package/package_fixture.h"
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

using test::PackageTest;

TEST_F(PackageTest, UserFoldersAreUserProfileAndAppData) {
    set_env("USERPROFILE", "C:\\Users\\Ann");
    set_env("APPDATA", "C:\\Users\\Ann\\AppData\\Roaming");
    set_env("HOME", "/elsewhere");
    EXPECT_EQ(user_home_folder(), "C:\\Users\\Ann");
    EXPECT_EQ(roaming_settings_folder(), "C:\\Users\\Ann\\AppData\\Roaming");
    // An empty USERPROFILE counts as none; APPDATA counts whenever it is set.
    set_env("USERPROFILE", "");
    set_env("APPDATA", "");
    EXPECT_EQ(user_home_folder(), std::nullopt);
    EXPECT_EQ(roaming_settings_folder(), "");
    set_env("APPDATA", std::nullopt);
    EXPECT_EQ(roaming_settings_folder(), std::nullopt);
}

// These tests run under Wine, so the Linux side is there; only a usable WINEHOMEDIR gives a home.
TEST_F(PackageTest, LinuxUserFoldersComeFromWineHomeDir) {
    set_env("HOME", "/home/elsewhere");
    set_env("XDG_CONFIG_HOME", "/cfg");
    set_env("WINEHOMEDIR", "\\??\\Z:\\home\\Zo\xC3\xAB Ann");
    std::optional<LinuxUserFolders> folders = linux_user_folders();
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->root_prefix, "Z:");
    EXPECT_EQ(folders->home, "Z:\\home\\Zo\xC3\xAB Ann");
    EXPECT_EQ(folders->settings, "Z:\\home\\Zo\xC3\xAB Ann/.config");

    for (const std::optional<std::string>& unusable :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("/home/deck"),
          std::optional<std::string>("\\??\\UNC\\server\\deck")}) {
        set_env("WINEHOMEDIR", unusable);
        folders = linux_user_folders();
        ASSERT_TRUE(folders);
        EXPECT_EQ(folders->root_prefix, "Z:");
        EXPECT_EQ(folders->home, std::nullopt) << unusable.value_or("(unset)");
        EXPECT_EQ(folders->settings, std::nullopt);
    }
}

TEST_F(PackageTest, FixedDrivesIncludeTheSystemDrive) {
    const std::vector<std::string> drives = fixed_drives();
    EXPECT_NE(std::find(drives.begin(), drives.end(), "C:"), drives.end());
    for (const std::string& drive : drives) {
        EXPECT_TRUE(drive.size() == 2 && drive[0] >= 'A' && drive[0] <= 'Z' && drive[1] == ':') << drive;
    }
}

}  // namespace
}  // namespace vorn
