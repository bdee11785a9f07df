/*
 * Plays the part of the program that swaps a staged update into the package, so the recovery can
 * be tested against real leftovers. It lists the staged entries, writes them to a journal, moves
 * old versions aside and new ones in, and finally sets and removes the markers. A callback is
 * asked before each change to the folder and can stop the swap there. The order of the steps is
 * the point: it lets a recovery tell from the files alone how far the swap came.
 */
#include "test_swapper.h"

#include "platform/folders.h"
#include "platform/locks.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace vorn::test {
namespace {

namespace fs = std::filesystem;

// The flag becomes the 1 or 0 of the journal line. With 1 a roll back restores the saved version;
// with 0 it deletes the entry.
struct StagedEntry {
    bool existed;
    std::string name;
};

bool write_whole(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return !file.fail();
}

}  // namespace

bool perform_update_swap(const fs::path& root, const std::function<bool()>& before_operation) {
    const fs::path update = root / "update";
    const fs::path previous = update / "previous";
    const fs::path staged = update / "new" / "VORN-Cairn2";
    std::error_code error;
    const FileLock lock = FileLock::open_exclusive(update / "swap.lock", error);
    if (!lock.valid()) {
        return false;
    }
    std::vector<StagedEntry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(staged)) {
        const std::string name = entry.path().filename().string();
        // The status is read without following links, so a dangling link in the root counts as
        // existing and is moved aside.
        entries.push_back({fs::exists(fs::symlink_status(root / name)), name});
    }
    // Folder iteration has no fixed order; sorting makes step number n the same operation in every
    // run.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::string journal;
    for (const StagedEntry& entry : entries) {
        journal += (entry.existed ? "1 " : "0 ") + entry.name + "\n";
    }

    // Old saved versions would otherwise be restored by a roll back of this swap.
    if (!before_operation()) {
        return false;
    }
    remove_tree(previous, error);
    if (!before_operation() || !write_whole(update / "swap.journal.tmp", journal) || !before_operation()) {
        return false;
    }
    // The rename makes the journal appear complete or not at all. A stop during the write leaves
    // only the temporary name.
    fs::rename(update / "swap.journal.tmp", update / "swap.journal", error);
    if (error || !before_operation()) {
        return false;
    }
    fs::create_directories(previous, error);
    for (const StagedEntry& entry : entries) {
        if (entry.existed) {
            if (!before_operation()) {
                return false;
            }
            // The root lacks this entry until the next rename, so a stop between the two leaves it
            // only in previous.
            fs::rename(root / entry.name, previous / entry.name, error);
        }
        if (!before_operation()) {
            return false;
        }
        fs::rename(staged / entry.name, root / entry.name, error);
    }
    if (!before_operation() || !write_whole(update / "swap.done", "") || !before_operation()) {
        return false;
    }
    // The journal goes before swap.done. In the other order a stop in between would leave a
    // journal alone, which reads as an unfinished swap and would be rolled back.
    fs::remove(update / "swap.journal", error);
    if (!before_operation()) {
        return false;
    }
    fs::remove(update / "swap.done", error);
    return !error;
}

}  // namespace vorn::test
