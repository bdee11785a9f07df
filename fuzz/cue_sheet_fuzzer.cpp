// Cue sheet parsing over mutated sheets, and the resolution of every track file a parsed sheet
// names: whatever the sheet says, the path stays inside the sheet's folder.
#include "disc/formats/cue_sheet.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > vorn::kLargestCueSheet) {
        return 0;  // never read
    }
    const std::optional<vorn::CueSheet> sheet =
        vorn::parse_cue_sheet(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!sheet) {
        return 0;
    }
    const std::filesystem::path folder = "games";
    for (const vorn::CueFile& file : sheet->files) {
        if (file.tracks.empty()) {
            std::abort();  // the parser promises a track in every file
        }
        const std::optional<std::filesystem::path> path = vorn::cue_track_file_path(folder, file.name);
        if (!path) {
            continue;
        }
        auto component = path->begin();
        if (*component++ != folder || component == path->end()) {
            std::abort();
        }
        for (; component != path->end(); ++component) {
            if (*component == ".." || component->has_root_name() || component->has_root_directory()) {
                std::abort();
            }
        }
    }
    return 0;
}
