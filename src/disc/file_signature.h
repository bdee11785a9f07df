#pragma once
// What a file is by its first bytes, whatever it is named, for telling the player why a file
// that is no usable disc image cannot be used: a compressed archive to extract the image from,
// or a game file of another console.
#include <string>

namespace vorn {

enum class FileSignature {
    unknown,        // none of those below, or the file cannot be read
    archive,        // 7z, zip, rar, xz, zstd or bzip2
    other_console,  // a PlayStation Portable or PlayStation game file (EBOOT.PBP)
};

// Reads at most the first 8 bytes of the regular file at path (UTF-8).
FileSignature file_signature(const std::string& path);

}  // namespace vorn
