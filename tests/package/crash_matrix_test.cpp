// The update swap interrupted after each of its file operations, and the recovery that follows
// interrupted at each of its own steps: the next start must always leave the package root wholly
// old or wholly new, the player's data untouched and the markers gone.
#include "package/update_recovery.h"

#include "package_fixture.h"
#include "test_swapper.h"
#include "tree_snapshot.h"

#include <iostream>

namespace vorn {
namespace {

using test::snapshot_tree;
using test::TreeSnapshot;

const std::filesystem::path kLauncher = "VORN-Cairn2.exe";
// Top-level names that package() leaves out. Anything else that turns up in the root counts as
// part of the package, so a stray file makes it differ from both the old and the new state.
const std::set<std::string> kOutsideThePackage = {"update", "saves", "data", "disc", "Screenshots"};

class CrashMatrix : public test::PackageTest {
protected:
    // A package with user data beside it and a staged update that replaces the launcher, a folder
    // and a file, and adds one file.
    void lay_out() {
        // Starts from an empty root, since the run before may have stopped at any step and left
        // markers, a lock file or half-moved entries.
        std::filesystem::remove_all(root());
        make_folder(root());
        write_file(root() / kLauncher, "old launcher");
        write_file(root() / "builder" / "contract.json", "old contract");
        // The staged builder folder has no tools, so a folder that was merged instead of replaced
        // would show this file in the new package.
        write_file(root() / "builder" / "tools" / "build.js", "old builder");
        write_file(root() / "README.txt", "old readme");
        write_file(root() / "saves" / "memcard" / "a.ps2", "save");
        write_file(root() / "data" / "iso.cfg", "disc path");
        write_file(root() / "disc" / "game.iso", "image");
        write_file(root() / "Screenshots" / "1.png", "shot");
        // The swap has to clear this away before it moves anything, or a roll back could restore
        // versions from an older update.
        write_file(root() / "update" / "previous" / "stale.txt", "from an older update");
        const std::filesystem::path staged = root() / "update" / "new" / "VORN-Cairn2";
        write_file(staged / kLauncher, "new launcher");
        write_file(staged / "builder" / "contract.json", "new contract");
        write_file(staged / "README.txt", "new readme");
        write_file(staged / "CHANGES.txt", "added");
    }

    TreeSnapshot package() const { return snapshot_tree(root(), kOutsideThePackage); }
    // Everything outside the update folder minus what package() reports, which leaves the saves,
    // the data, the disc image and the screenshots.
    TreeSnapshot user_data() const {
        TreeSnapshot all = snapshot_tree(root(), {"update"});
        for (const auto& entry : package()) {
            all.erase(entry.first);
        }
        return all;
    }
    bool markers_gone() const {
        return !std::filesystem::exists(root() / "update" / "swap.journal") &&
               !std::filesystem::exists(root() / "update" / "swap.done");
    }

    // A gate that lets `allowed` operations through, then refuses.
    static std::function<bool()> crash_after(int allowed, int& used) {
        used = 0;
        // The count includes the refused call. With allowed = 2 the calls see 0, 1 and 2, the
        // third is refused and used ends at 3; used <= allowed therefore means that nothing was
        // refused. The gate refers to the caller's counter, which must outlive it.
        return [allowed, &used] { return used++ < allowed; };
    }
};

TEST_F(CrashMatrix, EveryInterruptionEndsWhollyOldOrWhollyNew) {
    lay_out();
    const TreeSnapshot old_package = package();
    const TreeSnapshot players_data = user_data();
    // An uninterrupted swap supplies the new state to compare with. It must differ from the old
    // one, or the check for wholly old or wholly new would prove nothing.
    ASSERT_TRUE(test::perform_update_swap(root(), [] { return true; }));
    const TreeSnapshot new_package = package();
    ASSERT_NE(old_package, new_package);

    int swap_points = 0;
    int recovery_points = 0;
    // This layout has 14 gated steps: four before the entries move, seven for one added and three
    // replaced entries, and three for the markers. The loop thus runs with 0 to 14 steps allowed
    // and stops after the first swap that finishes.
    for (int swap_allowed = 0;; ++swap_allowed) {
        int swap_used = 0;
        lay_out();
        const bool swap_finished = test::perform_update_swap(root(), crash_after(swap_allowed, swap_used));
        ++swap_points;
        for (int recovery_allowed = 0;; ++recovery_allowed) {
            // Each recovery point needs the same interrupted swap again, because the recovery
            // before it has already changed the folder.
            lay_out();
            int used = 0;
            test::perform_update_swap(root(), crash_after(swap_allowed, used));
            int recovery_used = 0;
            ::testing::internal::CaptureStderr();
            // The result does not matter here: this recovery stands for a start that was itself
            // killed. The next call has no gate and must clean up after both.
            finish_interrupted_update(root(), kLauncher, crash_after(recovery_allowed, recovery_used));
            const bool recovery_finished = recovery_used <= recovery_allowed;
            const UpdateOutcome outcome = finish_interrupted_update(root(), kLauncher);
            ::testing::internal::GetCapturedStderr();
            ++recovery_points;

            const std::string where = "swap stopped after " + std::to_string(swap_allowed) + ", recovery after " +
                                      std::to_string(recovery_allowed);
            EXPECT_NE(outcome, UpdateOutcome::failed) << where;
            const TreeSnapshot now = package();
            EXPECT_TRUE(now == old_package || now == new_package) << where;
            EXPECT_EQ(user_data(), players_data) << where;
            EXPECT_TRUE(markers_gone()) << where;
            // Leaves the inner loop only after the checks, so a recovery that ran to its end and
            // was then followed by a second one is tested too.
            if (recovery_finished) {
                break;
            }
        }
        if (swap_finished) {
            break;
        }
        // The loops have no other bound, so this ends the test if the swap never reports success.
        ASSERT_LT(swap_allowed, 100) << "the swap never finishes";
    }
    std::cout << "crash points tried: " << swap_points << " in the swap, " << recovery_points
              << " with the recovery interrupted as well\n";
    RecordProperty("swap_crash_points", swap_points);
    RecordProperty("recovery_crash_points", recovery_points);
}

}  // namespace
}  // namespace vorn
