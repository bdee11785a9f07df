/*
 * Checks what a launcher does at its start when an update swap was cut short. The tests put a
 * journal, a done marker and files by hand into the state some stop would leave, run the recovery
 * and look at its outcome, its message and the folder. A journal without the done marker is rolled
 * back; with it the swap is completed, unless the place of the launcher file says otherwise.
 * Whatever the recovery cannot decide must fail and change nothing. The later tests cover the lock
 * shared between launchers and links that lead out of the package.
 */
#include "package/update_recovery.h"
#include "package/package_root.h"
#include "package/swap_journal.h"
#include "package/update_lock.h"

#include "package_fixture.h"
#include "platform/folders.h"
#include "tree_snapshot.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

namespace vorn {
namespace {

using test::snapshot_tree;

const std::filesystem::path kLauncher = "VORN-Cairn2.exe";

TEST(PackageRoot, IsTwoLevelsUpOnlyFromUpdatePrevious) {
    const std::filesystem::path base = std::filesystem::path("pkg").lexically_normal();
    EXPECT_EQ(package_root(base / "update" / "previous").root, base);
    EXPECT_TRUE(package_root(base / "update" / "previous").from_previous);
    // The two folder names are compared with their case, and only as the last two parts. Any other
    // folder is its own root.
    for (const auto& install : {base, base / "previous", base / "Update" / "previous", base / "update" / "Previous",
                                base / "update" / "previous" / "x"}) {
        EXPECT_EQ(package_root(install).root, install);
        EXPECT_FALSE(package_root(install).from_previous) << install;
    }
}

TEST(SwapJournal, AcceptsLinesOfFlagSpaceAndPlainName) {
    // The name is all that follows the first space, so it may contain spaces itself.
    const auto journal = parse_swap_journal("1 foo\n0 bar baz\n1 VORN-Cairn2.exe\n", "VORN-Cairn2.exe");
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->entries.size(), 3u);
    EXPECT_TRUE(journal->entries[0].existed);
    EXPECT_EQ(journal->entries[1].name, "bar baz");
    ASSERT_TRUE(journal->launcher_entry);
    EXPECT_EQ(journal->launcher_entry->name, "VORN-Cairn2.exe");
    // A journal that does not mention the launcher is valid; it just has no launcher entry.
    EXPECT_FALSE(parse_swap_journal("1 foo\n", "VORN-Cairn2.exe")->launcher_entry);
}

// Whether two names are one entry is asked of the file system itself: a file made under the first
// name is looked for under the second.
bool file_system_finds_one_under_the_other(const std::string& made, const std::string& looked_for) {
    const test::TempFolder folder;
    std::ofstream(folder.path() / path_from_utf8(made)) << "x";
    return std::filesystem::exists(folder.path() / path_from_utf8(looked_for));
}

TEST(SwapJournal, RefusesTwoLinesForOneEntryAsTheFileSystemComparesNames) {
    // The repeat is refused when it is not on the next line, and also when both lines agree.
    for (const char* text : {"1 foo\n0 foo\n", "0 foo\n0 bar\n1 foo\n", "1 VORN-Cairn2.exe\n1 VORN-Cairn2.exe\n"}) {
        EXPECT_FALSE(parse_swap_journal(text, "VORN-Cairn2.exe")) << text;
    }
    // The third pair differs in case outside ASCII, so a comparison that folds only A to Z would
    // miss it where the file system does not.
    const std::pair<std::string, std::string> spellings[] = {
        {"foo", "FOO"}, {"Foo.txt", "fOO.TXT"}, {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"}};
    for (const auto& [first, second] : spellings) {
        const bool one_entry = file_system_finds_one_under_the_other(first, second);
        const std::string text = "1 " + first + "\n0 " + second + "\n";
        // If the file system treats "foo" and "FOO" as one entry, the two lines contradict each
        // other and the journal is refused; if it keeps them apart, both lines are valid.
        EXPECT_EQ(parse_swap_journal(text, "VORN-Cairn2.exe").has_value(), !one_entry) << text;
        const auto launcher_line = parse_swap_journal("1 " + second + "\n", first);
        ASSERT_TRUE(launcher_line);
        EXPECT_EQ(launcher_line->launcher_entry.has_value(), one_entry) << first << " as " << second;
        // The flag 0 would have a roll back delete the launcher, so a line that means the launcher
        // must not carry it, however it is spelled.
        EXPECT_EQ(parse_swap_journal("0 " + second + "\n", first).has_value(), !one_entry)
            << "the launcher " << first << " flagged new as " << second;
    }
}

TEST(SwapJournal, RefusesEveryDeviation) {
    // The groups are a missing or wrong line end, a bad flag or separator, an empty name,
    // characters that form a path, a trailing dot or space, folders that belong to the player or
    // the update in any case, and a zero byte. One bad line spoils a journal whose other lines are
    // good. The last text is given its length of 6, since a plain literal would end at the zero
    // byte.
    const std::vector<std::string> texts = {"",
                                            "\n",
                                            "1 foo",
                                            "1 foo\r\n",
                                            "2 foo\n",
                                            "1foo\n",
                                            "1  \n",
                                            "1 \n",
                                            "1 a\n\n",
                                            "1 a/b\n",
                                            "1 a\\b\n",
                                            "1 c:x\n",
                                            "1 foo.\n",
                                            "1 foo \n",
                                            "1 data\n",
                                            "0 Saves\n",
                                            "1 SCREENSHOTS\n",
                                            "1 build\n",
                                            "1 Memcard\n",
                                            "1 memcard-backups\n",
                                            "0 UPDATE\n",
                                            "1 disc\n",
                                            "1 ..\n",
                                            "1 .\n",
                                            "1 ok\n1 data\n",
                                            "x foo\n",
                                            std::string("1 a\0b\n", 6)};
    for (const std::string& text : texts) {
        EXPECT_FALSE(parse_swap_journal(text, "VORN-Cairn2.exe")) << text;
    }
    // The near misses: a reserved name with one more character, a leading dot and letters outside
    // ASCII are all allowed.
    EXPECT_TRUE(is_valid_journal_name("saves2"));
    EXPECT_TRUE(is_valid_journal_name(".hidden"));
    EXPECT_TRUE(is_valid_journal_name("\xC3\xA9t\xC3\xA9"));
}

class UpdateRecovery : public test::PackageTest {
protected:
    // The lock file exists from the start, so a recovery that opens it adds no entry to the
    // snapshots taken before and after.
    UpdateRecovery() {
        write_file(update() / "swap.lock", "");
        write_file(root() / kLauncher, "launcher");
        write_file(root() / "saves" / "memcard" / "a.ps2", "save");
    }

    std::filesystem::path update() const { return root() / "update"; }
    std::filesystem::path previous(const std::string& name) const { return update() / "previous" / name; }
    std::filesystem::path staged(const std::string& name) const { return update() / "new" / "VORN-Cairn2" / name; }

    // A journal together with swap.done stands for a swap whose moves were finished, a journal
    // alone for one stopped on the way.
    void journal(const std::string& text) { write_file(update() / "swap.journal", text); }
    void done() { write_file(update() / "swap.done", ""); }
    bool markers_gone() const {
        return !std::filesystem::exists(update() / "swap.journal") && !std::filesystem::exists(update() / "swap.done");
    }

    // Runs the recovery without a gate and captures what it writes to the error output, so a test
    // can tell a silent outcome from a reported one.
    UpdateOutcome recover(std::string* printed = nullptr) {
        ::testing::internal::CaptureStderr();
        const UpdateOutcome outcome = finish_interrupted_update(root(), kLauncher);
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (printed != nullptr) {
            *printed = err;
        }
        return outcome;
    }
};

TEST_F(UpdateRecovery, IdleWithoutMarkersAndTakesNoLock) {
    std::error_code error;
    // A recovery that wanted the exclusive lock could not get it while this one is held, so the
    // clean outcome shows that it did not need it.
    const FileLock other = FileLock::open_shared(update() / "swap.lock", error);
    ASSERT_TRUE(other.valid());
    std::string printed;
    EXPECT_EQ(recover(&printed), UpdateOutcome::clean);
    EXPECT_EQ(printed, "");
}

TEST_F(UpdateRecovery, RollsBackASwapWithoutDone) {
    journal("1 foo\n0 bar\n");
    // The state after foo was moved aside and replaced and bar was added: foo has an old version
    // to return to, bar has none.
    write_file(previous("foo") / "old.txt", "old foo");
    write_file(root() / "foo" / "new.txt", "new foo");
    write_file(root() / "bar", "new bar");
    std::string printed;
    EXPECT_EQ(recover(&printed), UpdateOutcome::clean);
    EXPECT_EQ(printed, "VORN-Cairn2: an interrupted update was rolled back\n");
    // The comparison covers the whole folder: new.txt must be gone, so the old folder replaces the
    // new one and is not merged into it.
    EXPECT_EQ(snapshot_tree(root() / "foo"), (test::TreeSnapshot{{"old.txt", "old foo"}}));
    EXPECT_FALSE(std::filesystem::exists(root() / "bar"));
    EXPECT_FALSE(std::filesystem::exists(previous("foo")));
    EXPECT_TRUE(markers_gone());
}

TEST_F(UpdateRecovery, LeavesAnEntryThatWasNeverMovedAndFailsWhenItIsGone) {
    journal("1 foo\n0 bar\n");
    // Nothing is saved in previous, which means the swap stopped before it reached foo; the
    // version in the root is still the old one. bar is missing already, and that is no error.
    write_file(root() / "foo", "untouched");
    EXPECT_EQ(recover(), UpdateOutcome::clean);
    EXPECT_EQ(snapshot_tree(root(), {"update", "saves", kLauncher.string()}),
              (test::TreeSnapshot{{"foo", "untouched"}}));

    // The first recovery removed the journal, so it is written again. Now foo is neither in the
    // root nor in previous, and there is nothing to restore it from.
    journal("1 foo\n0 bar\n");
    std::filesystem::remove(root() / "foo");
    std::string printed;
    EXPECT_EQ(recover(&printed), UpdateOutcome::failed);
    EXPECT_EQ(printed, "");
    // The journal stays after a failure, so the next start still sees the unfinished swap.
    EXPECT_TRUE(std::filesystem::exists(update() / "swap.journal"));
}

TEST_F(UpdateRecovery, RefusesADamagedJournalAndChangesNothing) {
    // A roll back that acted on any of these journals would put "old" back into the root, and the
    // snapshot would show it.
    write_file(previous("foo"), "old");
    write_file(root() / "foo", "new");
    // One line of about 300000 bytes, well below 1 MiB, whose only fault is the slash at its very
    // end.
    const std::string huge = "0 " + std::string(300000, 'x') + "/\n";
    // Valid lines, but more of them than any journal holds: refused before it is read.
    std::string too_long = "1 foo\n";
    // Adds lines until the text is longer than 1048576 bytes. Each name is new, so only the total
    // size can be the reason for the refusal.
    for (int i = 0; too_long.size() <= (1u << 20); ++i) {
        too_long += "0 gone-" + std::to_string(i) + "\n";
    }
    for (const std::string& text :
         {std::string("1 foo"), std::string("1 foo\r\n"), std::string("2 foo\n"), std::string("1 data\n"),
          std::string("0 Saves\n"), std::string("1 a/b\n"), std::string("1 foo\n0 saves\n"), std::string(""), huge,
          std::string("1 foo\n0 foo\n"), std::string("0 VORN-Cairn2.exe\n"), std::string("1 foo\n0 VORN-Cairn2.exe\n"),
          too_long}) {
        journal(text);
        // Taken after the journal is written and without leaving anything out, so the damaged
        // journal itself must survive unchanged too.
        const auto before = snapshot_tree(root());
        EXPECT_EQ(recover(), UpdateOutcome::failed) << text.substr(0, 20);
        EXPECT_EQ(snapshot_tree(root()), before);
    }
}

// With swap.done and no launcher line there is no launcher file to look for, so the marker alone
// decides and the new version stays.
TEST_F(UpdateRecovery, CompletesAFinishedSwapWithoutALauncherLine) {
    journal("1 foo\n");
    done();
    write_file(root() / "foo", "new");
    write_file(previous("foo"), "old");
    std::string printed;
    EXPECT_EQ(recover(&printed), UpdateOutcome::clean);
    EXPECT_EQ(printed, "VORN-Cairn2: an interrupted update was completed\n");
    EXPECT_TRUE(markers_gone());
    EXPECT_EQ(snapshot_tree(root())["foo"], "new");
    EXPECT_TRUE(std::filesystem::exists(previous("foo"))) << "previous is kept";
}

TEST_F(UpdateRecovery, DecidesByWhereTheLauncherFileIs) {
    struct Case {
        const char* name;
        bool in_root;
        bool in_new;
        bool new_folder;
        UpdateOutcome outcome;
        const char* line;
    };
    // All cases have both markers. A launcher only in the root was moved in, so the swap is
    // completed. Only in the staged folder, it is moved in now, and the restart outcome tells the
    // caller so. In both places, the launcher was never swapped and everything goes back. In
    // neither place, or without the staged folder, the state cannot be explained and the recovery
    // fails.
    const Case cases[] = {
        {"moved_in", true, false, true, UpdateOutcome::clean, "completed"},
        {"waiting_in_new", false, true, true, UpdateOutcome::restart, "completed"},
        {"never_swapped", true, true, true, UpdateOutcome::clean, "rolled back"},
        {"nowhere", false, false, true, UpdateOutcome::failed, nullptr},
        {"no_new_folder", true, false, false, UpdateOutcome::failed, nullptr},
    };
    for (const Case& c : cases) {
        // This takes the lock file with it, so the recovery has to manage without one left by an
        // earlier swap.
        std::filesystem::remove_all(update());
        // The launcher comes from the fixture or from the case before, and would otherwise count
        // as present in the root.
        std::filesystem::remove(root() / kLauncher);
        journal("1 VORN-Cairn2.exe\n1 foo\n");
        done();
        write_file(previous("foo"), "old foo");
        write_file(root() / "foo", "new foo");
        if (c.new_folder) {
            make_folder(staged(""));
        }
        if (c.in_root) {
            write_file(root() / kLauncher, "old launcher");
        }
        if (c.in_new) {
            write_file(staged(kLauncher.string()), "new launcher");
        }
        std::string printed;
        EXPECT_EQ(recover(&printed), c.outcome) << c.name;
        // No line is expected where the recovery fails: it must stay silent and leave the journal
        // in place.
        if (c.line == nullptr) {
            EXPECT_EQ(printed, "") << c.name;
            EXPECT_TRUE(std::filesystem::exists(update() / "swap.journal")) << c.name;
            continue;
        }
        EXPECT_EQ(printed, std::string("VORN-Cairn2: an interrupted update was ") + c.line + "\n") << c.name;
        EXPECT_TRUE(markers_gone()) << c.name;
        const bool rolled_back = std::string(c.line) == "rolled back";
        EXPECT_EQ(snapshot_tree(root())["foo"], rolled_back ? "old foo" : "new foo") << c.name;
        // The text tells which file ended up in the root: a launcher that was there before is left
        // as it was, and only the waiting one is brought in from the staged folder.
        EXPECT_EQ(snapshot_tree(root())[kLauncher.string()], c.in_root ? "old launcher" : "new launcher") << c.name;
    }
}

// This is what a swap leaves when it is stopped between the removal of its two markers. All the
// moves are done, so there is nothing to report.
TEST_F(UpdateRecovery, RemovesALeftOverDoneSilently) {
    done();
    std::string printed;
    EXPECT_EQ(recover(&printed), UpdateOutcome::clean);
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(markers_gone());
}

TEST_F(UpdateRecovery, RemovingTheMarkersTakesWhicheverAreThere) {
    // With no marker present the call still succeeds, so it can be repeated after a stop.
    EXPECT_TRUE(remove_swap_markers(update()));
    journal("0 bar\n");
    EXPECT_TRUE(remove_swap_markers(update()));
    done();
    journal("0 bar\n");
    EXPECT_TRUE(remove_swap_markers(update()));
    EXPECT_TRUE(markers_gone());
    make_folder(update() / "swap.journal" / "in the way");  // a folder that cannot simply be deleted
    done();
    EXPECT_FALSE(remove_swap_markers(update()));
    // If swap.done went first, the journal left behind would look like an unfinished swap, and the
    // next start would roll back a complete update.
    EXPECT_TRUE(std::filesystem::exists(update() / "swap.done")) << "done goes only after the journal";
}

TEST_F(UpdateRecovery, FailsWhileAnotherLauncherHoldsTheSharedLock) {
    journal("0 bar\n");
    write_file(root() / "bar", "new");
    UpdateReadLock other = acquire_update_read_lock(root());
    // The result is not ok because of the journal, yet it holds the shared lock, and that is what
    // blocks the recovery below.
    EXPECT_FALSE(other.ok) << "a pending swap";
    ASSERT_TRUE(other.lock.valid());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(recover(), UpdateOutcome::failed);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the recovery keeps trying for the lock, the upper one that a
    // launcher which never lets go cannot hold up the start for long.
    EXPECT_GE(waited, std::chrono::milliseconds(2000)) << "tries again for 2 s";
    EXPECT_LT(waited, std::chrono::milliseconds(4000)) << "and no longer";
    EXPECT_TRUE(std::filesystem::exists(root() / "bar"));
    // Once the lock is free the same call succeeds and removes bar, which the journal flags as
    // new.
    other.lock.release();
    EXPECT_EQ(recover(), UpdateOutcome::clean);
    EXPECT_FALSE(std::filesystem::exists(root() / "bar"));
}

// Another launcher holds the lock while it recovers: this one waits, and then either finds the
// work done or does it itself.
TEST_F(UpdateRecovery, WaitsForARecoveryThatHoldsTheLock) {
    for (const bool other_finishes : {true, false}) {
        journal("0 bar\n");
        write_file(root() / "bar", "new");
        std::error_code error;
        // Taken before the thread starts, so the recovery in this thread meets a held lock from
        // its first try.
        FileLock other = FileLock::open_exclusive(update() / "swap.lock", error);
        ASSERT_TRUE(other.valid());
        std::thread other_recovery([&] {
            // 300 ms is well within the 2 s for which the recovery keeps trying.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // When the other one finishes, the markers are gone by the time the lock is free. The
            // waiting recovery must look at them again after it gets the lock; acting on what it
            // saw before would report a roll back it did not do.
            if (other_finishes) {
                std::filesystem::remove(root() / "bar");
                remove_swap_markers(update());
            }
            other.release();
        });
        std::string printed;
        EXPECT_EQ(recover(&printed), UpdateOutcome::clean) << other_finishes;
        // The thread refers to variables of this loop pass, so it has to end before they do.
        other_recovery.join();
        EXPECT_EQ(printed, other_finishes ? "" : "VORN-Cairn2: an interrupted update was rolled back\n");
        EXPECT_FALSE(std::filesystem::exists(root() / "bar"));
        EXPECT_TRUE(markers_gone());
    }
}

TEST_F(UpdateRecovery, TheReadLockIsSharedAmongLaunchersAndRefusedDuringASwap) {
    UpdateReadLock first = acquire_update_read_lock(root());
    UpdateReadLock second = acquire_update_read_lock(root());
    EXPECT_TRUE(first.ok && first.lock.valid());
    EXPECT_TRUE(second.ok && second.lock.valid());
    std::error_code error;
    // Two launchers can hold the lock together, but while either does no swap can begin.
    EXPECT_FALSE(FileLock::open_exclusive(update() / "swap.lock", error).valid());
    first.lock.release();
    second.lock.release();
    const FileLock swapping = FileLock::open_exclusive(update() / "swap.lock", error);
    ASSERT_TRUE(swapping.valid());
    // While the swap holds the exclusive lock, a launcher must not start using a package that is
    // being changed.
    EXPECT_FALSE(acquire_update_read_lock(root()).ok);
}

TEST_F(UpdateRecovery, TheReadLockCreatesTheUpdateFolderAndRefusesPendingMarkers) {
    std::filesystem::remove_all(update());
    EXPECT_TRUE(acquire_update_read_lock(root()).ok);
    EXPECT_TRUE(std::filesystem::is_regular_file(update() / "swap.lock"));
    done();
    // The done marker alone is enough to refuse: the swap's clean-up is still pending.
    EXPECT_FALSE(acquire_update_read_lock(root()).ok);
}

// Where the system lets the test make links, a roll back removes the link and not what it names.
TEST_F(UpdateRecovery, RollBackNeverFollowsALinkOutOfTheRoot) {
    const test::TempFolder outside;
    write_file(outside.path() / "keep.txt", "outside");
    std::error_code error;
    // Two kinds of link are tested: an entry that is itself a link, and one inside a folder that
    // the roll back deletes. Both are flagged 0, so both are removed.
    std::filesystem::create_directory_symlink(outside.path(), root() / "bar", error);
    if (error) {
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    }
    make_folder(root() / "foo");
    std::filesystem::create_directory_symlink(outside.path(), root() / "foo" / "inner", error);
    journal("0 bar\n0 foo\n");
    EXPECT_EQ(recover(), UpdateOutcome::clean);
    // Looks at the link itself and not at its target, so a link left behind would be noticed even
    // if its target were gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root() / "bar")));
    EXPECT_FALSE(std::filesystem::exists(root() / "foo"));
    EXPECT_EQ(snapshot_tree(outside.path()), (test::TreeSnapshot{{"keep.txt", "outside"}}));
}

// The update machinery's own folders and lock file as links out of the package: the recovery and
// the read lock refuse them before anything changes, inside the package or where the link leads.
TEST_F(UpdateRecovery, RefusesLinksAmongTheUpdateFoldersAndTouchesNothingOutside) {
    struct Case {
        const char* name;
        std::filesystem::path link;  // relative to the root; it leads to the outside folder
        const char* journal;
        bool done;
    };
    // Each case replaces one part of the update machinery with a link. The first has no journal of
    // its own, since the linked folder supplies one. Those with swap.done need the staged
    // launcher, which the link offers.
    const Case cases[] = {
        // The outside folder holds a journal, an old version and a launcher moved aside.
        {"update", "update", nullptr, false},
        // The outside folder holds an entry of the journal's name.
        {"previous", "update/previous", "1 foo\n", false},
        // The outside folder holds a staged package with a launcher file.
        {"new", "update/new", "1 VORN-Cairn2.exe\n", true},
        {"staged package", "update/new/VORN-Cairn2", "1 VORN-Cairn2.exe\n", true},
        // A dangling link: it leads to a file the lock would create.
        {"lock", "update/swap.lock", "0 bar\n", false},
    };
    for (const Case& c : cases) {
        // Every case gets a new outside folder, filled with all that any of the links could lead
        // to.
        const test::TempFolder outside;
        std::filesystem::remove_all(update());
        // With no launcher in the root, a recovery that followed the link to the staged package
        // would bring in the one from outside.
        std::filesystem::remove(root() / kLauncher);
        write_file(root() / "foo", "new foo");
        write_file(root() / "bar", "new bar");
        write_file(outside.path() / "swap.journal", "1 foo\n");
        write_file(outside.path() / "previous" / "foo", "outside foo");
        write_file(outside.path() / (kLauncher.string() + ".old-1"), "outside old launcher");
        write_file(outside.path() / "foo" / "inner.txt", "outside foo tree");
        // The launcher is placed at two depths: here for the link at update/new, and directly in
        // the outside folder for the link at the staged package.
        write_file(outside.path() / "VORN-Cairn2" / kLauncher, "outside launcher");
        write_file(outside.path() / kLauncher, "outside launcher");
        // The folders above the link must be real; for "update" this is the root itself.
        make_folder(root() / c.link.parent_path());
        // Writing a journal creates the update folder. In the first case that would take the place
        // where the link has to go.
        if (c.journal != nullptr) {
            journal(c.journal);
        }
        if (c.done) {
            done();
        }
        std::error_code error;
        // This link names a file that does not exist. Opening the lock through it would create
        // created.lock outside, and the snapshot would show it.
        if (c.link.filename() == "swap.lock") {
            std::filesystem::create_symlink(outside.path() / "created.lock", root() / c.link, error);
        } else {
            std::filesystem::create_directory_symlink(outside.path(), root() / c.link, error);
        }
        if (error) {
            // Wine makes none; package_as_player plants them there from the Linux side.
            GTEST_SKIP() << "no symbolic links here: " << error.message();
        }
        const auto outside_before = snapshot_tree(outside.path());
        // The snapshot records a link by its target and does not enter it, so the two trees are
        // checked separately.
        const auto package_before = snapshot_tree(root());
        std::string printed;
        EXPECT_EQ(recover(&printed), UpdateOutcome::failed) << c.name;
        EXPECT_EQ(printed, "") << c.name;
        EXPECT_FALSE(acquire_update_read_lock(root()).ok) << c.name;
        EXPECT_EQ(snapshot_tree(outside.path()), outside_before) << c.name;
        EXPECT_EQ(snapshot_tree(root()), package_before) << c.name;
        std::filesystem::remove(root() / c.link);
    }
}

TEST_F(UpdateRecovery, RemoveTreeRemovesNestedFoldersAndIgnoresWhatIsMissing) {
    write_file(root() / "a" / "b" / "c.txt", "x");
    std::error_code error;
    remove_tree(root() / "a", error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_FALSE(std::filesystem::exists(root() / "a"));
    // The second call finds nothing to remove, and that counts as success, so a removal that was
    // interrupted can simply be run again.
    remove_tree(root() / "a", error);
    EXPECT_FALSE(error) << error.message();
}

}  // namespace
}  // namespace vorn
