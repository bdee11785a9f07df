/*
 * Classifies a file by comparing its first bytes with a table of known signatures, whatever its
 * name says. bzip2 is tested apart, because its fourth byte may vary and a fixed prefix cannot
 * express that. A file that cannot be opened or read gives the same answer as one that matches
 * nothing.
 */
#include "disc/file_signature.h"

#include "platform/files.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace vorn {
namespace {

using namespace std::string_view_literals;

// The table's entries need the sv suffix, which keeps zero bytes. Built from a plain literal, the
// entry starting with \x00 would be empty, and an empty prefix matches every file.
struct KnownSignature {
    std::string_view bytes;
    FileSignature kind;
};

// gzip is not among them: a gzip'd image is a disc image the reader opens.
constexpr std::array kKnownSignatures{
    KnownSignature{"7z\xBC\xAF\x27\x1C"sv, FileSignature::archive},
    KnownSignature{"PK\x03\x04"sv, FileSignature::archive},
    KnownSignature{"PK\x05\x06"sv, FileSignature::archive},  // a zip with no entries
    KnownSignature{"PK\x07\x08"sv, FileSignature::archive},  // the first part of a split zip
    KnownSignature{"Rar!\x1A\x07"sv, FileSignature::archive},
    KnownSignature{"\xFD\x37zXZ\x00"sv, FileSignature::archive},
    KnownSignature{"\x28\xB5\x2F\xFD"sv, FileSignature::archive},
    KnownSignature{"\x00PBP"sv, FileSignature::other_console},
};

// Must be no less than the longest table entry, now 6 bytes; a longer entry could never match.
constexpr std::size_t kLongestSignature = 8;

bool is_bzip2(std::string_view head) {
    // "BZh" and the block size, '1' to '9'.
    return head.size() >= 4 && head.substr(0, 3) == "BZh" && head[3] >= '1' && head[3] <= '9';
}

}  // namespace

FileSignature file_signature(const std::string& path) {
    std::error_code error;
    const std::unique_ptr<RandomAccessFile> file = RandomAccessFile::open(path_from_utf8(path), error);
    if (!file) {
        return FileSignature::unknown;
    }
    std::array<char, kLongestSignature> bytes{};
    // The minimum is taken in 64 bits before narrowing, so a huge size cannot wrap. A 3-byte file
    // gives a 3-byte head, which fails every longer signature.
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(file->size(), bytes.size()));
    if (!file->read_at(0, bytes.data(), length)) {
        return FileSignature::unknown;
    }
    const std::string_view head(bytes.data(), length);
    if (is_bzip2(head)) {
        return FileSignature::archive;
    }
    for (const KnownSignature& known : kKnownSignatures) {
        if (head.starts_with(known.bytes)) {
            return known.kind;
        }
    }
    return FileSignature::unknown;
}

}  // namespace vorn
