#include "prepare/extract_disc_files.h"

#include "disc/disc_files.h"
#include "disc/disc_identification.h"
#include "platform/files.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <system_error>

namespace vorn {
namespace {

// The boot file name comes from the disc: it must name a file in the extract folder itself,
// never a path that leads elsewhere.
bool is_plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The five files in the order they are copied: the boot file's name comes from SYSTEM.CNF.
std::array<std::string, 5> extraction_list(DiscReader& reader) {
    return {"SYSTEM.CNF", disc_boot_file_name(reader), "CORE.QVB", "DIRECTOR.QVB", "PLAYMAIN.QVB"};
}

// The bytes that renaming a new file over target frees: a link's target stays.
std::uint64_t size_of_replaced_file(const std::filesystem::path& target) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        return 0;
    }
    const std::uintmax_t size = std::filesystem::file_size(target, error);
    return error ? 0 : size;
}

enum class CopyResult { copied, unreadable, unwritable };

// Streams one file from the disc into place, so that even the largest archive costs one piece
// of memory; the target is replaced only once the whole file has been read and written. The
// sectors go to the file from where the reader holds them, its cache of decoded hunks, without a
// copy on the way. The disc's verdict comes before the folder's: a file the image cannot give is
// named even when its target cannot be written, since the image is what the player must mend
// first.
CopyResult copy_disc_file(DiscReader& reader, const std::string& name, const std::filesystem::path& target) {
    DiscExtent extent;
    if (!disc_find_file(reader, name, extent) || extent.size == 0) {
        return CopyResult::unreadable;
    }
    std::optional<bool> disc_gave_whole_file;  // empty until the disc has been read
    const bool written = write_file_atomically(target, [&](const ContentSink& sink) {
        bool sink_took_all = true;
        // After a failed write the rest of the file is still read, and dropped, for its verdict.
        disc_gave_whole_file = disc_read_extent(reader, extent, [&](SectorPieces pieces) {
            sink_took_all = sink_took_all && sink(pieces);
            return true;
        });
        return *disc_gave_whole_file && sink_took_all;
    });
    if (written) {
        return CopyResult::copied;
    }
    if (!disc_gave_whole_file) {  // the target could not even be opened
        disc_gave_whole_file = disc_read_extent(reader, extent, [](SectorPieces) { return true; });
    }
    return *disc_gave_whole_file ? CopyResult::unwritable : CopyResult::unreadable;
}

}  // namespace

std::uint64_t extraction_space_needed(DiscReader& reader, const std::filesystem::path& folder) {
    std::uint64_t written = 0;   // the new files in place so far
    std::uint64_t replaced = 0;  // what the files they replaced held
    std::uint64_t needed = 0;
    for (const std::string& name : extraction_list(reader)) {
        DiscExtent extent;
        if (!is_plain_file_name(name) || !disc_find_file(reader, name, extent) || extent.size == 0) {
            break;
        }
        written += extent.size;
        // While this file is written, the one it replaces still holds its bytes.
        needed = std::max(needed, written > replaced ? written - replaced : 0);
        replaced += size_of_replaced_file(folder / path_from_utf8(name));
    }
    return needed;
}

bool extract_disc_files(DiscReader& reader, const std::filesystem::path& folder, std::string& message) {
    std::error_code ignored;  // a folder that cannot be made fails the first write
    std::filesystem::create_directories(folder, ignored);
    for (const std::string& name : extraction_list(reader)) {
        if (!is_plain_file_name(name)) {
            message = disc_damaged_message("the boot file");
            return false;
        }
        switch (copy_disc_file(reader, name, folder / path_from_utf8(name))) {
            case CopyResult::copied:
                break;
            case CopyResult::unreadable:
                message = disc_damaged_message(disc_text_for_people(name));
                return false;
            case CopyResult::unwritable:
                message =
                    "Could not write to " + path_to_utf8(folder) + ". Check that the drive is not full or read-only.";
                return false;
        }
    }
    return true;
}

}  // namespace vorn
