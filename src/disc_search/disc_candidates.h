#pragma once
// The bounded walk of the disc search: every disc image of a kind the reader reads (by its
// extension, disc/image_kinds.h) of a plausible size in the listed folders, two levels of
// subfolders deep, within 20,000 directory entries in all, each file a cue sheet names counted as
// one. A track file that a cue sheet beside it names is not a candidate of its own: the sheet is.
// Compressed archives (.7z, .zip, .rar, .xz, .zst, .bz2) whose names suggest the game are noted
// beside the candidates, never as candidates: the reader cannot open them, and the player can
// extract the image from them.
#include <string>
#include <vector>

namespace vorn {

struct DiscCandidate {
    int name_rank = 1;  // 0 when the file name suggests this game
    std::string path;   // UTF-8, as the walk reached it
};

struct DiscCandidateScan {
    std::vector<DiscCandidate> candidates;  // in walk order, not de-duplicated
    std::vector<std::string> archives;      // UTF-8 paths, in walk order, of a compressed image's size
    int entries_checked = 0;
};

// 0 when the file name holds "ornath", "vorn" or "93016" in any ASCII case, else 1.
int disc_name_rank(std::string_view file_name);

// Walks each folder (UTF-8) once, however often it is listed and however it is spelled. Folders
// that are missing, unreadable or broken, links to folders, hidden (dot) folders, cloud
// placeholders and files whose size cannot be read are passed over silently.
DiscCandidateScan scan_for_disc_candidates(const std::vector<std::string>& folders);

}  // namespace vorn
