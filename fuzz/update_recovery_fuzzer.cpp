// The recovery of an interrupted update over real folders, laid out from a mutated journal and a
// mutated description of what lies where. Whatever the input, the recovery may change only the
// entries the journal names (in the root and in update/previous), the markers and the launcher
// files it moves; the player's data and everything else stay byte for byte. And a recovery stopped
// after any of its steps and then run again must end exactly like one run that was never stopped.
//
// Input: one byte of switches, eight bytes with four bits for each of the journal's first sixteen
// entries, then the journal's text.
#include "package/swap_journal.h"
#include "package/update_recovery.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "support/temp_folder.h"
#include "tree_snapshot.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using vorn::test::TreeSnapshot;

constexpr std::size_t kLayoutBytes = 9;
constexpr std::size_t kLaidOutEntries = 16;
// Every step of a short recovery is tried as the point it stops at; a longer one is sampled, so
// that one input stays quick.
constexpr std::size_t kMaxStopPoints = 48;

struct Layout {
    std::uint8_t switches = 0;
    std::uint8_t entries[kLayoutBytes - 1] = {};
    std::string_view journal;
    std::optional<vorn::SwapJournal> parsed;

    bool done() const { return (switches & 1) != 0; }
    bool staged_folder() const { return (switches & 2) != 0; }
    bool staged_launcher() const { return (switches & 6) == 6; }
    // What lies under an entry's name in the root (low two bits) and in update/previous.
    unsigned kind_in_root(std::size_t index) const { return index < kLaidOutEntries ? nibble(index) & 3 : 0; }
    unsigned kind_in_previous(std::size_t index) const { return index < kLaidOutEntries ? nibble(index) >> 2 : 0; }

private:
    unsigned nibble(std::size_t index) const { return (entries[index / 2] >> (index % 2 * 4)) & 15; }
};

const std::string& launcher_name() {
    static const std::string name = vorn::executable_file_name("VORN-Cairn2");
    return name;
}

// One folder for the whole run, emptied for each layout and removed when the process ends.
const fs::path& base() {
    static const vorn::test::TempFolder folder("vorn-recovery-fuzz");
    return folder.path();
}
fs::path root() { return base() / "root"; }
fs::path outside() { return base() / "outside"; }

void write_file(const fs::path& path, const std::string& bytes) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary) << bytes;
}

// An absent entry, a file, a folder with a file, or a link to the folder outside the root.
void make_entry(const fs::path& path, unsigned kind, const std::string& content) {
    std::error_code ignored;
    switch (kind) {
        case 1:
            write_file(path, content);
            break;
        case 2:
            write_file(path / "inner.txt", content);
            break;
        case 3:
            fs::create_directory_symlink(outside(), path, ignored);
            break;
        default:
            break;
    }
}

void lay_out(const Layout& layout) {
    std::error_code ignored;
    fs::remove_all(root(), ignored);
    fs::remove_all(outside(), ignored);
    write_file(outside() / "keep.txt", "outside the package");

    // The player's data, an entry the journal may or may not name, and the update machinery.
    write_file(root() / "saves" / "memcard" / "a.ps2", "save");
    write_file(root() / "data" / "iso.cfg", "disc path");
    write_file(root() / "disc" / "game.iso", "image");
    write_file(root() / "Screenshots" / "1.png", "shot");
    write_file(root() / "README.txt", "readme");
    write_file(root() / "update" / "swap.lock", "");
    write_file(root() / "update" / "swap.journal", std::string(layout.journal));
    write_file(root() / "update" / "previous" / "stale.txt", "from an older update");
    if (layout.done()) {
        write_file(root() / "update" / "swap.done", "");
    }
    const fs::path staged = root() / "update" / "new" / "VORN-Cairn2";
    if (layout.staged_folder()) {
        fs::create_directories(staged, ignored);
    }
    if (layout.staged_launcher()) {
        write_file(staged / launcher_name(), "new launcher");
    }

    bool launcher_named = false;
    if (layout.parsed) {
        const std::vector<vorn::JournalEntry>& entries = layout.parsed->entries;
        for (std::size_t index = 0; index < entries.size() && index < kLaidOutEntries; ++index) {
            const std::string& name = entries[index].name;
            launcher_named = launcher_named || vorn::entry_name_key(name) == vorn::entry_name_key(launcher_name());
            const fs::path entry = vorn::path_from_utf8(name);
            make_entry(root() / entry, layout.kind_in_root(index), "in the root: " + name);
            make_entry(root() / "update" / "previous" / entry, layout.kind_in_previous(index), "previous: " + name);
        }
    }
    if (!launcher_named) {
        write_file(root() / launcher_name(), "running launcher");
    }
}

[[noreturn]] void fail(const char* what, const Layout& layout) {
    std::fprintf(stderr, "update recovery fuzzer: %s (switches %u)\n", what, layout.switches);
    std::abort();
}

bool is_set_aside_launcher(std::string_view name) {
    const std::string prefix = launcher_name() + ".old-";
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
           name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
}

// Whether the recovery may change the snapshot entry at `relative` (a path inside base()).
bool may_change(const std::string& relative, const std::set<std::string>& named_keys) {
    const fs::path path(relative);
    auto part = path.begin();
    if (part == path.end() || *part != "root" || ++part == path.end()) {
        return false;  // the folder outside the root
    }
    const std::string top = part->string();
    if (top != "update") {
        return named_keys.count(vorn::entry_name_key(top)) != 0;
    }
    if (++part == path.end()) {
        return false;
    }
    const std::string in_update = part->string();
    if (in_update == "swap.journal" || in_update == "swap.done" || is_set_aside_launcher(in_update)) {
        return true;
    }
    if (++part == path.end()) {
        return false;
    }
    if (in_update == "previous") {
        return named_keys.count(vorn::entry_name_key(part->string())) != 0;
    }
    // The staged launcher file, moved into the root when the swap left it behind.
    return in_update == "new" && *part == "VORN-Cairn2" && ++part != path.end() && *part == launcher_name();
}

void check_only_named_entries_changed(const TreeSnapshot& before, const TreeSnapshot& after, const Layout& layout) {
    std::set<std::string> named_keys;
    if (layout.parsed) {
        for (const vorn::JournalEntry& entry : layout.parsed->entries) {
            named_keys.insert(vorn::entry_name_key(entry.name));
        }
    }
    std::set<std::string> paths;
    for (const auto& entry : before) {
        paths.insert(entry.first);
    }
    for (const auto& entry : after) {
        paths.insert(entry.first);
    }
    for (const std::string& path : paths) {
        const auto old_entry = before.find(path);
        const auto new_entry = after.find(path);
        const bool same = old_entry != before.end() && new_entry != after.end()
                              ? old_entry->second == new_entry->second
                              : old_entry == before.end() && new_entry == after.end();
        if (!same && !may_change(path, named_keys)) {
            fail(("changed outside the journal's entries: " + path).c_str(), layout);
        }
    }
}

// A moved-aside launcher is removed by the next start, so only the first run leaves it behind.
TreeSnapshot without_set_aside_launchers(TreeSnapshot snapshot) {
    const std::string prefix = "root/update/" + launcher_name() + ".old-";
    for (auto it = snapshot.begin(); it != snapshot.end();) {
        it = it->first.compare(0, prefix.size(), prefix) == 0 ? snapshot.erase(it) : std::next(it);
    }
    return snapshot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Layout layout;
    const std::size_t layout_size = size < kLayoutBytes ? size : kLayoutBytes;
    for (std::size_t i = 0; i < layout_size; ++i) {
        (i == 0 ? layout.switches : layout.entries[i - 1]) = data[i];
    }
    layout.journal = std::string_view(reinterpret_cast<const char*>(data) + layout_size, size - layout_size);
    layout.parsed = vorn::parse_swap_journal(layout.journal, launcher_name());

    lay_out(layout);
    const TreeSnapshot before = vorn::test::snapshot_tree(base());
    std::size_t steps = 0;
    const vorn::UpdateOutcome outcome = vorn::finish_interrupted_update(root(), launcher_name(), [&steps] {
        ++steps;
        return true;
    });
    const TreeSnapshot after = vorn::test::snapshot_tree(base());
    if (!layout.parsed && (outcome != vorn::UpdateOutcome::failed || after != before)) {
        fail("an invalid journal was acted on", layout);
    }
    check_only_named_entries_changed(before, after, layout);
    // The launcher runs, or is handed over to: a recovery that succeeds leaves its file in the root.
    if (outcome != vorn::UpdateOutcome::failed && after.count("root/" + launcher_name()) == 0) {
        fail("the launcher's file is gone", layout);
    }

    const TreeSnapshot expected = without_set_aside_launchers(after);
    const std::size_t stride = steps <= kMaxStopPoints ? 1 : steps / kMaxStopPoints + 1;
    for (std::size_t stop = 0; stop < steps; stop += stride) {
        lay_out(layout);
        std::size_t allowed = 0;
        vorn::finish_interrupted_update(root(), launcher_name(), [&allowed, stop] { return allowed++ < stop; });
        // A recovery stopped right after it moved the new launcher in ends with clean when run
        // again, not restart (a launcher in that state runs from update/previous and hands over
        // anyway): only whether the recovery failed must agree.
        const vorn::UpdateOutcome again = vorn::finish_interrupted_update(root(), launcher_name());
        if ((again == vorn::UpdateOutcome::failed) != (outcome == vorn::UpdateOutcome::failed)) {
            fail(("stopped after step " + std::to_string(stop) + ", the run again ended otherwise").c_str(), layout);
        }
        if (without_set_aside_launchers(vorn::test::snapshot_tree(base())) != expected) {
            fail(("stopped after step " + std::to_string(stop) + ", the run again left another tree").c_str(), layout);
        }
    }
    return 0;
}
