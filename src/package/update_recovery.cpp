#include "package/update_recovery.h"

#include "core/output.h"
#include "package/entry_query.h"
#include "package/swap_journal.h"
#include "package/update_folders.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/links.h"
#include "platform/locks.h"
#include "platform/processes.h"
#include "platform/text.h"

#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace vorn {
namespace {

// A journal names the package root's entries: a few hundred bytes. One far longer is no journal a
// swap wrote, and is not read into memory.
constexpr std::size_t kLongestJournal = 1u << 20;

// The journal's text, or nothing readable (which no journal parses as) when it is longer than
// any journal.
std::string read_journal(const std::filesystem::path& file) { return read_whole_file(file, kLongestJournal); }

namespace fs = std::filesystem;

bool remove_file(const fs::path& path) {
    std::error_code error;
    remove_entry(path, error);
    return !error;
}

bool remove_markers(const fs::path& update, const RecoveryStepGate& gate) {
    const bool journal_removed = (!gate || gate()) && remove_file(update / "swap.journal");
    return journal_removed && (!gate || gate()) && remove_file(update / "swap.done");
}

constexpr std::chrono::milliseconds kLockWait{2000};
constexpr std::chrono::milliseconds kLockRetryPause{50};

// What a completed update did with the launcher's own file in the package root: a replaced one
// is started in this one's place.
enum class LauncherFile { kept, replaced };

class Recovery {
public:
    Recovery(const fs::path& root, const fs::path& launcher_file_name, const RecoveryStepGate& gate)
        : root_(root),
          update_(root / "update"),
          previous_(update_ / "previous"),
          staged_(update_ / "new" / "VORN-Cairn2"),
          launcher_name_(launcher_file_name),
          launcher_key_(entry_name_key(path_to_utf8(launcher_file_name))),
          gate_(gate) {}

    UpdateOutcome run() {
        // Before anything changes: every move, deletion and the lock's creation below goes
        // through these folders.
        if (!update_folders_are_real(update_)) {
            return UpdateOutcome::failed;
        }
        remove_set_aside_launchers();
        const fs::path journal_file = update_ / "swap.journal";
        const fs::path done_file = update_ / "swap.done";
        // Another launcher that recovers holds the lock for a moment: wait for it a little, and
        // ask again each time whether anything is still pending.
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        FileLock lock;
        bool waiting = false;
        for (;;) {
            // Without the lock: it only decides whether the lock is needed. A failed query counts
            // as something there.
            if (query_entry(journal_file) == EntryState::absent && query_entry(done_file) == EntryState::absent) {
                return UpdateOutcome::clean;
            }
            std::error_code error;
            lock = FileLock::open_exclusive(update_ / "swap.lock", error);
            if (lock.valid()) {
                break;
            }
            // A working launcher, a swap or another recovery holds it.
            if (!FileLock::held_elsewhere(error) || std::chrono::steady_clock::now() >= deadline) {
                return UpdateOutcome::failed;
            }
            if (!waiting) {
                log_line("[launcher] update recovery waits for the update lock\n");
                waiting = true;
            }
            std::this_thread::sleep_for(kLockRetryPause);
        }
        const EntryState journal_state = query_entry(journal_file);
        if (journal_state == EntryState::unknown) {
            return UpdateOutcome::failed;
        }
        if (journal_state == EntryState::absent) {
            return remove_markers(update_, gate_) ? UpdateOutcome::clean : UpdateOutcome::failed;
        }
        const std::optional<SwapJournal> journal =
            parse_swap_journal(read_journal(journal_file), path_to_utf8(launcher_name_));
        if (!journal) {
            return UpdateOutcome::failed;
        }
        journal_ = &*journal;
        const EntryState done_state = query_entry(done_file);
        if (done_state == EntryState::unknown) {
            return UpdateOutcome::failed;
        }
        if (done_state == EntryState::absent) {
            return roll_back();
        }
        if (!journal->launcher_entry) {
            return complete(LauncherFile::kept);
        }
        return finish_with_launcher_entry(done_file);
    }

private:
    // A roll back moves the launcher's file aside rather than deleting it: Windows cannot delete
    // the file of a running program, but it can rename it. These are the names it may take, in
    // update/; more launchers than that, moved aside and still running, fail the roll back.
    static constexpr int kSetAsideNames = 16;
    fs::path set_aside_path(int number) const {
        fs::path name = launcher_name_;
        name += ".old-" + std::to_string(number);
        return update_ / name;
    }

    // Best effort: a launcher moved aside that still runs stays until a later start.
    void remove_set_aside_launchers() const {
        for (int number = 1; number <= kSetAsideNames; ++number) {
            std::error_code ignored;
            remove_tree(set_aside_path(number), ignored);
        }
    }

    bool set_aside(const fs::path& current) const {
        const EntryState state = query_entry(current);
        if (state == EntryState::absent) {
            return true;
        }
        if (state == EntryState::unknown) {
            return false;
        }
        for (int number = 1; number <= kSetAsideNames; ++number) {
            const fs::path aside = set_aside_path(number);
            const EntryState aside_state = query_entry(aside);
            if (aside_state == EntryState::unknown) {
                return false;
            }
            if (aside_state == EntryState::absent) {
                std::error_code error;
                rename_entry(current, aside, error);
                return !error;
            }
        }
        return false;
    }

    bool is_launcher(const JournalEntry& entry) const { return entry_name_key(entry.name) == launcher_key_; }

    bool allowed() const { return !gate_ || gate_(); }

    fs::path in_root(const std::string& name) const { return root_ / path_from_utf8(name); }
    fs::path in_previous(const std::string& name) const { return previous_ / path_from_utf8(name); }

    // swap.done is there and the journal names the launcher's file: did the new one take its place?
    UpdateOutcome finish_with_launcher_entry(const fs::path& done_file) {
        const fs::path staged_launcher = staged_ / launcher_name_;
        const fs::path root_launcher = root_ / launcher_name_;
        if (query_target(staged_) != EntryState::folder) {
            return UpdateOutcome::failed;
        }
        const EntryState staged_state = query_entry(staged_launcher);
        if (staged_state == EntryState::unknown) {
            return UpdateOutcome::failed;
        }
        if (staged_state == EntryState::absent) {
            return query_target(root_launcher) == EntryState::regular_file ? complete(LauncherFile::kept)
                                                                           : UpdateOutcome::failed;
        }
        if (query_target(staged_launcher) != EntryState::regular_file) {
            return UpdateOutcome::failed;
        }
        const EntryState root_state = query_entry(root_launcher);
        if (root_state == EntryState::unknown) {
            return UpdateOutcome::failed;
        }
        if (root_state == EntryState::absent) {
            std::error_code error;
            if (!allowed()) {
                return UpdateOutcome::failed;
            }
            rename_entry(staged_launcher, root_launcher, error);
            if (error || query_target(root_launcher) != EntryState::regular_file) {
                return UpdateOutcome::failed;
            }
            return complete(LauncherFile::replaced);
        }
        // The old launcher is still in place although the swap wrote done: undo the swap.
        if (!can_undo_unswapped_launcher()) {
            return UpdateOutcome::failed;
        }
        if (!allowed() || !remove_file(done_file)) {
            return UpdateOutcome::failed;
        }
        if (query_target(root_launcher) != EntryState::regular_file) {
            return UpdateOutcome::failed;
        }
        return roll_back();
    }

    bool can_undo_unswapped_launcher() const {
        if (!journal_->launcher_entry->existed || query_entry(previous_ / launcher_name_) != EntryState::absent) {
            return false;
        }
        for (const JournalEntry& entry : journal_->entries) {
            if (entry.existed && !is_launcher(entry) && !entry_exists(query_entry(in_previous(entry.name)))) {
                return false;
            }
        }
        return true;
    }

    // Whatever is in the root under a journal name goes; the old version comes back from previous.
    UpdateOutcome roll_back() {
        for (const JournalEntry& entry : journal_->entries) {
            if (!roll_back_entry(entry)) {
                return UpdateOutcome::failed;
            }
        }
        if (!remove_markers(update_, gate_)) {
            return UpdateOutcome::failed;
        }
        write_note("an interrupted update was rolled back");
        return UpdateOutcome::clean;
    }

    bool roll_back_entry(const JournalEntry& entry) {
        const fs::path current = in_root(entry.name);
        std::error_code error;
        if (!entry.existed) {
            if (!allowed()) {
                return false;
            }
            remove_tree(current, error);
            return !error;
        }
        const fs::path saved = in_previous(entry.name);
        const EntryState saved_state = query_entry(saved);
        if (saved_state == EntryState::unknown) {
            return false;
        }
        if (saved_state == EntryState::absent) {
            return entry_exists(query_entry(current));  // never moved, or already restored
        }
        if (!allowed()) {
            return false;
        }
        if (is_launcher(entry)) {
            return restore_launcher(saved, current);
        }
        remove_tree(current, error);
        if (error || !allowed()) {
            return false;
        }
        rename_entry(saved, current, error);
        return !error;
    }

    // The launcher's file may be the running program, and the root must never be left without a
    // launcher to start: where the system allows it, the old file is renamed over the current one
    // in one step. Elsewhere the current one is moved aside first and the old one follows at
    // once; a stop between the two leaves the launcher in update/previous, and README.txt tells
    // the player to move it back.
    bool restore_launcher(const fs::path& saved, const fs::path& current) const {
        std::error_code error;
        if (running_program_file_can_be_replaced()) {
            if (query_entry(current) == EntryState::folder) {
                remove_tree(current, error);  // no program runs from a folder
            }
        } else if (!set_aside(current)) {
            return false;
        }
        if (error || !allowed()) {
            return false;
        }
        rename_entry(saved, current, error);
        return !error;
    }

    UpdateOutcome complete(LauncherFile launcher_file) {
        if (!remove_markers(update_, gate_)) {
            return UpdateOutcome::failed;
        }
        write_note("an interrupted update was completed");
        return launcher_file == LauncherFile::replaced ? UpdateOutcome::restart : UpdateOutcome::clean;
    }

    fs::path root_;
    fs::path update_;
    fs::path previous_;
    fs::path staged_;
    fs::path launcher_name_;
    std::string launcher_key_;
    const RecoveryStepGate& gate_;
    const SwapJournal* journal_ = nullptr;
};

}  // namespace

UpdateOutcome finish_interrupted_update(const fs::path& root, const fs::path& launcher_file_name,
                                        const RecoveryStepGate& gate) {
    return Recovery(root, launcher_file_name, gate).run();
}

bool remove_swap_markers(const fs::path& update_folder) { return remove_markers(update_folder, {}); }

}  // namespace vorn
