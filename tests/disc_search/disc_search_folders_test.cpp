#include "disc_search/disc_search_folders.h"

#include "disc_search_fixture.h"
#include "platform/environment.h"
#include "platform/processes.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::DiscSearchTest;

// Stays in a folder for one test and returns to where it was.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    ~CurrentFolder() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }

private:
    fs::path previous_;
};

class DiscSearchFoldersTest : public DiscSearchTest {
protected:
    // The same home and settings folders under the names of every platform; each reads its own.
    void set_user_folders(const std::string& home, const std::string& roaming) {
        set_env("VORN_DISCSEARCH_ONLY", std::nullopt);
        set_env("USERPROFILE", home);
        set_env("HOME", home);
        set_env("APPDATA", roaming);
        set_env("XDG_CONFIG_HOME", roaming);
    }

    std::vector<std::string> games_in(const std::string& ini) {
        write_file(root() / "PCSX2.ini", ini);
        std::vector<std::string> list = {"kept"};
        pcsx2_game_folders(folder("PCSX2.ini"), list);
        list.erase(list.begin());
        return list;
    }
};

TEST_F(DiscSearchFoldersTest, InstallFolderIsTheConfiguredOneElseTheExecutables) {
    const std::string executables = path_to_utf8(own_executable_path().parent_path());
    set_env("VORN_INSTALL_DIR", std::nullopt);
    EXPECT_EQ(search_install_folder(), executables);
    set_env("VORN_INSTALL_DIR", "");
    EXPECT_EQ(search_install_folder(), executables);
    set_env("VORN_INSTALL_DIR", folder("install"));
    EXPECT_EQ(search_install_folder(), folder("install"));
}

TEST_F(DiscSearchFoldersTest, ListsTheLikelyFoldersInSearchOrder) {
    const std::string home = folder("home");
    const std::string roaming = folder("roaming");
    set_user_folders(home, roaming);
    write_file(root() / "home/Documents/PCSX2/inis/PCSX2.ini", "[GameList]\nRecursivePaths = D:\\Games\\PS2\n");
    write_file(root() / "roaming/PCSX2/inis/PCSX2.ini", "[GameList]\nPaths = E:\\ISO\n");
    fs::create_directories(root() / "work");
    fs::create_directories(root() / "install");
    const std::string install = folder("install");
    // The list is made from the install folder it is given, worked out once for the run, not
    // from what VORN_INSTALL_DIR says by then.
    set_env("VORN_INSTALL_DIR", folder("elsewhere"));

    {
        const CurrentFolder elsewhere(root() / "work");
        std::vector<std::string> expected = {path_to_utf8(fs::current_path()) + "/disc",
                                             install + "/disc",
                                             install,
                                             ".",
                                             home + "/Downloads",
                                             home + "/Documents",
                                             home + "/Desktop",
                                             "D:\\Games\\PS2",
                                             "E:\\ISO"};
        // The emulator folders come after all of these.
        append_emulator_folders(emulator_folder_sources(), expected);
        EXPECT_EQ(disc_candidate_folders(install), expected);
    }
    {
        const CurrentFolder in_install(path_from_utf8(install));
        if (path_to_utf8(fs::current_path()) == install) {
            EXPECT_EQ(disc_candidate_folders(install).front(), install + "/disc");
        }
    }
}

TEST_F(DiscSearchFoldersTest, WithoutUserFoldersListsOnlyTheLaunchersOwn) {
    set_user_folders("", "");
    set_env("USERPROFILE", std::nullopt);
    set_env("HOME", std::nullopt);
    set_env("APPDATA", std::nullopt);
    const std::string install = folder("install");
    std::vector<std::string> emulator_folders;
    append_emulator_folders(emulator_folder_sources(), emulator_folders);
    const std::vector<std::string> folders = disc_candidate_folders(install);
    ASSERT_GE(folders.size(), 3 + emulator_folders.size());
    EXPECT_EQ(
        std::vector<std::string>(folders.end() - 3 - emulator_folders.size(), folders.end() - emulator_folders.size()),
        (std::vector<std::string>{install + "/disc", install, "."}));
}

TEST_F(DiscSearchFoldersTest, DiscSearchOnlyReplacesTheWholeList) {
    set_user_folders(folder("home"), folder("roaming"));
    write_file(root() / "roaming/PCSX2/inis/PCSX2.ini", "[GameList]\nPaths = E:\\ISO\n");
    set_env("VORN_DISCSEARCH_ONLY", folder("only"));
    EXPECT_EQ(disc_candidate_folders(folder("install")), std::vector<std::string>{folder("only")});
    set_env("VORN_DISCSEARCH_ONLY", "");
    EXPECT_EQ(disc_candidate_folders(folder("install")), std::vector<std::string>{""});
}

TEST_F(DiscSearchFoldersTest, ReadsTheGameFoldersOfPcsx2Settings) {
    struct Case {
        std::string ini;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"[GameList]\nRecursivePaths = D:\\Games\\PS2\n", {"D:\\Games\\PS2"}},
        {"[UI]\nRecursivePaths = D:\\Games\\PS2\n", {}},
        {"RecursivePaths = D:\\Games\\PS2\n", {}},  // before any section
        {"[GameList]\n RecursivePaths = D:\\Games\\PS2\n", {}},
        {"[GameList]\nrecursivepaths = D:\\Games\\PS2\n", {}},
        {"[GameList]\nPaths =\nPaths =   \nRecursivePaths=\n", {}},
        {"[GameList]\r\nPaths = C:\\ISO\\\r\nRecursivePaths=E:/PS2  \r\n", {"C:\\ISO\\", "E:/PS2"}},
        {"[GameList]\nPaths=/a\n[UI]\nPaths=/b\n[GameList]\nRecursivePaths=/c\nPaths=/d", {"/a", "/c", "/d"}},
        {"[GameList]  \nPaths=/a\n", {"/a"}},
        {"[GameListX]\nPaths=/a\n", {}},
        {"[GameList]\nPaths=/a=b\nPathsX=/c\nPaths\t=/d\nPaths   =  /e f\n", {"/a=b", "/e f"}},
        {"[GameList]\n" + std::string(100'000, 'x') + "\nPaths=/after\n", {"/after"}},
        // A line longer than the 4096-byte buffer arrives in pieces, each read as a line.
        {"[GameList]\n" + std::string(4095, 'x') + "Paths=/piece\n", {"/piece"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(games_in(c.ini), c.folders) << c.ini.substr(0, 80);
    }
}

TEST_F(DiscSearchFoldersTest, IgnoresMissingAndJunkSettings) {
    std::vector<std::string> list = {"kept"};
    pcsx2_game_folders(folder("missing.ini"), list);
    EXPECT_EQ(list, std::vector<std::string>{"kept"});

    std::string junk;
    for (int i = 0; i < 50'000; ++i) {
        junk += static_cast<char>((i * 7919 + i / 256) % 256);
    }
    EXPECT_EQ(games_in(junk), std::vector<std::string>{});
    EXPECT_EQ(games_in("[GameList]\n" + junk), std::vector<std::string>{});
}

TEST_F(DiscSearchFoldersTest, ListsTheEmulatorFoldersOfEachSetting) {
    // A Linux home with spaces and non-ASCII letters, whose PCSX2 (installed and Flatpak) names
    // an absolute folder each, beside relative, Windows-style and home-relative ones.
    const std::string linux_home = folder(path_from_utf8("home Zo\xC3\xAB Ann"));
    write_file(root() / path_from_utf8("home Zo\xC3\xAB Ann/.config/PCSX2/inis/PCSX2.ini"),
               "[GameList]\nPaths = /games/ps2\nRecursivePaths = roms\nPaths = D:\\PS2\nRecursivePaths = C:/PS2\n"
               "Paths = ~/ps2\nPaths = \\\\server\\ps2\n");
    write_file(root() / path_from_utf8("home Zo\xC3\xAB Ann/.var/app/net.pcsx2.PCSX2/config/PCSX2/inis/PCSX2.ini"),
               "[GameList]\nRecursivePaths = /flat pak/ps2\n");
    write_file(root() / "xdg/PCSX2/inis/PCSX2.ini", "[GameList]\nPaths = /xdg\n");
    // Media: a card below a user's folder; a card at the top beside a file and a dangling link.
    make_folder(root() / "media-user/deck/SD Card");
    make_folder(root() / path_from_utf8("media-label/Zo\xC3\xAB's card"));
    write_file(root() / "media-label/notes.txt", "not a medium");
    std::error_code ignored;
    fs::create_directory_symlink(root() / "vanished", root() / "media-label/gone", ignored);
    const std::string user_card = folder("media-user/deck/SD Card");
    const std::string user = folder("media-user/deck");
    const std::string label_card = folder(path_from_utf8("media-label/Zo\xC3\xAB's card"));

    const auto roms = [](const std::string& base) {
        return std::vector<std::string>{base + "/Emulation/roms/ps2", base + "/retrodeck/roms/ps2"};
    };
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const std::vector<std::string>& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    const std::vector<std::string> linux_home_folders =
        join({{linux_home + "/Downloads", linux_home + "/Documents", linux_home + "/Desktop"}, roms(linux_home)});

    struct Case {
        const char* setting;
        EmulatorFolderSources sources;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"Windows without Wine",
         {"C:\\Users\\Ann", std::nullopt, std::nullopt, {"C:", "D:"}},
         join({roms("C:\\Users\\Ann"), {"C:/Emulation/roms/ps2", "D:/Emulation/roms/ps2"}})},
        {"Wine with WINEHOMEDIR",
         {"C:\\users\\deck",
          LinuxUserFolders{"Z:", linux_home, linux_home + "/.config"},
          folder("media-user"),
          {"C:", "Z:"}},
         join({roms("C:\\users\\deck"),
               linux_home_folders,
               roms(user_card),
               roms(user),
               {"Z:/games/ps2", "Z:/flat pak/ps2", "C:/Emulation/roms/ps2", "Z:/Emulation/roms/ps2"}})},
        {"Wine without WINEHOMEDIR",
         {"C:\\users\\deck", LinuxUserFolders{"Z:", std::nullopt, std::nullopt}, folder("media-label"), {"C:"}},
         join({roms("C:\\users\\deck"), roms(label_card), {"C:/Emulation/roms/ps2"}})},
        {"Linux with XDG_CONFIG_HOME",
         {linux_home, LinuxUserFolders{"", linux_home, folder("xdg")}, folder("media-missing"), {}},
         join({roms(linux_home), linux_home_folders, {"/xdg", "/flat pak/ps2"}})},
        {"Linux without a home",
         {std::nullopt, LinuxUserFolders{"", std::nullopt, std::nullopt}, folder("media-label/notes.txt"), {}},
         {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> folders = {"kept"};
        append_emulator_folders(c.sources, folders);
        folders.erase(folders.begin());
        EXPECT_EQ(folders, c.folders) << c.setting;
    }
}

TEST_F(DiscSearchFoldersTest, MediaRootIsTheLinuxOneUnlessATestNamesAnother) {
    const std::optional<LinuxUserFolders> linux_side = linux_user_folders();
    if (!linux_side) {
        GTEST_SKIP() << "no Linux side here";
    }
    set_env("VORN_MEDIA_ROOT", std::nullopt);
    EXPECT_EQ(emulator_folder_sources().media_root, linux_side->root_prefix + "/run/media");
    set_env("VORN_MEDIA_ROOT", "");
    EXPECT_EQ(emulator_folder_sources().media_root, linux_side->root_prefix + "/run/media");
    set_env("VORN_MEDIA_ROOT", "/tmp/fake media");
    EXPECT_EQ(emulator_folder_sources().media_root, linux_side->root_prefix + "/tmp/fake media");
}

}  // namespace
}  // namespace vorn
