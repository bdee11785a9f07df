#pragma once
// Files: open file handles, C streams opened by a native path, small files read whole (up to a
// bound), files made new and never through a link, files replaced atomically, a regular file read
// at explicit offsets (and through a read window), and the cloud drive's placeholders that must
// not be read.
#include "platform/unique_handle.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vorn {

// An open file, pipe or device of this system: a Windows handle or a POSIX file descriptor.
struct FileHandleTraits : IntegerHandleTraits {
    static void close(handle_type handle) noexcept;
};
using FileHandle = UniqueHandle<FileHandleTraits>;

// C run-time file streams opened by a native path (wide on Windows), owned so that they are
// closed on every path.
struct CFileTraits {
    using handle_type = std::FILE*;
    static std::FILE* invalid() noexcept { return nullptr; }
    static bool is_valid(std::FILE* file) noexcept { return file != nullptr; }
    static void close(std::FILE* file) noexcept { std::fclose(file); }
};
using CFile = UniqueHandle<CFileTraits>;

// fopen with a native path and an fopen mode such as "rb"; null when the file cannot be opened.
CFile open_c_file(const std::filesystem::path& path, const char* mode);

// The bytes of a small file, as every record, journal and remembered path is read. A file that
// cannot be opened or read gives the empty string: a missing file and an unreadable one are not
// told apart. These files come from outside, so what they can cost is bounded: a file longer than
// longest bytes reads as unreadable without being read, and so does anything but a regular file
// (a FIFO, a device, a folder), which is never waited for.
std::string read_whole_file(const std::filesystem::path& path, std::size_t longest);

// A file made new for writing, never an existing one opened: whatever holds the name already (a
// temporary file left by a crash, a link planted there) is removed first, a link as the link and
// never what it leads to, and the file is then created exclusively, which refuses anything that
// exists at the name, a link included. So no write goes through a link or into another name of an
// outside file. A link that cannot be removed as itself (a Unix link under Wine) stays, and the
// create fails. Empty when the file cannot be created.
FileHandle create_new_file(const std::filesystem::path& path);

// Writes all of bytes to a file from create_new_file; false when not all could be written.
bool write_to_file(const FileHandle& file, std::span<const std::byte> bytes);

// Replacing a file with new content so that the target holds either its old content or all of
// the new one, never a truncated mix: the content goes to the target's name plus ".tmp" in the
// same folder, made new with create_new_file, is flushed, and is then renamed over the target.
//
// Replaces the file `path` with exactly `bytes`, or leaves it as it was. Returns whether it
// replaced it; on false no temporary file remains. Reports nothing.
bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Pieces of memory whose bytes, one piece after another, are the next part of a content.
using ContentPieces = std::span<const std::span<const std::byte>>;
// Appends the next pieces of the content, as few writes as the system allows: many small pieces
// cost about as little as one large one. False when they could not be written.
using ContentSink = std::function<bool(ContentPieces pieces)>;
// Produces the content by calling the sink with each next part; false aborts the write.
using ContentProducer = std::function<bool(const ContentSink& sink)>;

// The same for content too large to hold in memory at once: the target is replaced only when the
// producer and every write succeeded.
bool write_file_atomically(const std::filesystem::path& path, const ContentProducer& produce);

// A regular file opened for reading at explicit offsets. Reads carry their own offset, so one
// object never depends on a shared file position; several objects may read the same file at once.
class RandomAccessFile {
public:
    // Opens a regular file for reading (shared with other readers and writers). Anything else at
    // path (a FIFO, a device, a folder) is refused without waiting for it. On failure the result
    // is empty and error says why: std::errc::no_such_file_or_directory when nothing exists at
    // path.
    static std::unique_ptr<RandomAccessFile> open(const std::filesystem::path& path, std::error_code& error);

    virtual ~RandomAccessFile() = default;
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    // The file's size when it was opened.
    [[nodiscard]] std::uint64_t size() const { return size_; }

    // Reads exactly bytes bytes at offset; false on any error or when the file ends first.
    virtual bool read_at(std::uint64_t offset, void* buffer, std::size_t bytes) const = 0;

protected:
    explicit RandomAccessFile(std::uint64_t size) : size_(size) {}

private:
    std::uint64_t size_;
};

// The bytes of a file from the last read through the window on, so that small reads that follow
// one another in the file (a CHD image's hunks, a CSO image's blocks) come from one read of it:
// under Wine every read of a file is a round trip to the Wine server, which cost more than
// decoding such a block. Every call passes the same file; one thread uses a window at a time.
class ReadWindow {
public:
    static constexpr std::size_t kSize = 64 * 1024;

    // As RandomAccessFile::read_at; a read larger than the window goes to the file directly.
    bool read_at(const RandomAccessFile& file, std::uint64_t offset, void* buffer, std::size_t bytes);

private:
    std::vector<std::byte> bytes_;
    std::uint64_t start_ = 0;
};

// Files of a cloud drive (OneDrive and the like) whose content is not on this computer: reading
// one makes the drive download it, which an automatic search must never cause. True when the
// file (through a link: the file it leads to) is such a placeholder, as far as its attributes
// tell without reading it. Always false on POSIX, which has no such attribute.
bool is_cloud_placeholder(const std::filesystem::path& file);

}  // namespace vorn
