#include "package/package_fixture.h"
#include "platform/folders.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::PackageTest;

TEST_F(PackageTest, UserFoldersAreHomeAndTheXdgSettingsFolder) {
    set_env("HOME", "/home/ann");
    set_env("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(user_home_folder(), "/home/ann");
    EXPECT_EQ(roaming_settings_folder(), "/home/ann/.config");
    set_env("XDG_CONFIG_HOME", "");
    EXPECT_EQ(roaming_settings_folder(), "/home/ann/.config");
    set_env("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(roaming_settings_folder(), "/cfg");
    set_env("USERPROFILE", "/elsewhere");
    set_env("APPDATA", "/elsewhere");
    EXPECT_EQ(user_home_folder(), "/home/ann");
    EXPECT_EQ(roaming_settings_folder(), "/cfg");

    set_env("HOME", "");
    set_env("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(user_home_folder(), std::nullopt);
    EXPECT_EQ(roaming_settings_folder(), std::nullopt);
}

TEST_F(PackageTest, LinuxUserFoldersAreTheHomeAndSettingsThemselves) {
    set_env("HOME", "/home/Zo\xC3\xAB Ann");
    set_env("XDG_CONFIG_HOME", std::nullopt);
    set_env("WINEHOMEDIR", "\\??\\Z:\\elsewhere");
    std::optional<LinuxUserFolders> folders = linux_user_folders();
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->root_prefix, "");
    EXPECT_EQ(folders->home, "/home/Zo\xC3\xAB Ann");
    EXPECT_EQ(folders->settings, "/home/Zo\xC3\xAB Ann/.config");
    set_env("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(linux_user_folders()->settings, "/cfg");

    set_env("HOME", "");
    set_env("XDG_CONFIG_HOME", std::nullopt);
    folders = linux_user_folders();
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->home, std::nullopt);
    EXPECT_EQ(folders->settings, std::nullopt);
    EXPECT_TRUE(fixed_drives().empty());
}

}  // namespace
}  // namespace vorn
