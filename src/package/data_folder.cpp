#include "package/data_folder.h"

#include "core/output.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text.h"

#include <span>
#include <string>

namespace vorn {
namespace {

// Creates and removes a one-byte file: the only reliable test on every file system. The file is
// made new, so that a link planted under its name never has its target written.
bool folder_is_writable(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / ".vorn-write-test";
    bool written = false;
    {
        const FileHandle file = create_new_file(probe);
        if (!file) {
            return false;
        }
        written = write_to_file(file, std::as_bytes(std::span("x", 1)));
    }
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return written;
}

// Without the per-user folder, the current directory stands in, made absolute now: the entry
// changes into the data folder later, after which a relative path would name another folder.
std::filesystem::path per_user_base() {
    if (auto folder = local_app_data_folder()) {
        return *folder;
    }
    std::error_code ignored;
    return std::filesystem::absolute(".", ignored).lexically_normal();
}

}  // namespace

std::filesystem::path choose_data_folder(const std::filesystem::path& install_path,
                                         const std::string& data_dir_option) {
    if (!data_dir_option.empty()) {
        return path_from_utf8(data_dir_option);
    }
    std::error_code ignored;
    std::filesystem::create_directories(install_path, ignored);
    if (folder_is_writable(install_path)) {
        return install_path;
    }
    return per_user_base() / "VORN-Cairn2";
}

void report_unwritable_folder(const std::filesystem::path& folder, const std::error_code& error) {
    std::string reason = error.message();
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
        reason.pop_back();  // the system's texts may end with a line break
    }
    report_error("Cannot write to the folder " + path_to_utf8(folder) + " (" + reason +
                 ").\n\nMove VORN-Cairn2 to a folder you can write to, or start it with --data-dir <folder>.");
}

}  // namespace vorn
