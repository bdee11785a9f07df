#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>
#include <utility>

namespace vorn {
namespace {

int descriptor_of(const FileHandle& file) { return static_cast<int>(file.get()); }

class PosixRandomAccessFile final : public RandomAccessFile {
public:
    PosixRandomAccessFile(FileHandle file, std::uint64_t size) : RandomAccessFile(size), file_(std::move(file)) {}

    bool read_at(std::uint64_t offset, void* buffer, std::size_t bytes) const override {
        auto* out = static_cast<unsigned char*>(buffer);
        while (bytes > 0) {
            if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
                return false;
            }
            const ssize_t got = ::pread(descriptor_of(file_), out, bytes, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            out += got;
            offset += static_cast<std::uint64_t>(got);
            bytes -= static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    FileHandle file_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> RandomAccessFile::open(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    // Opening a FIFO for reading waits for a writer, forever if none comes: the open does not
    // wait, and only a regular file is kept, which then reads as usual (blocking).
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) {
        error = std::error_code(errno, std::generic_category());
        return nullptr;
    }
    const int descriptor = descriptor_of(file);
    struct stat info {};
    const int flags = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) ? ::fcntl(descriptor, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = std::make_error_code(std::errc::invalid_argument);
        return nullptr;
    }
    return std::make_unique<PosixRandomAccessFile>(std::move(file), static_cast<std::uint64_t>(info.st_size));
}

void FileHandleTraits::close(handle_type handle) noexcept { ::close(static_cast<int>(handle)); }

CFile open_c_file(const std::filesystem::path& path, const char* mode) { return CFile(std::fopen(path.c_str(), mode)); }

FileHandle create_new_file(const std::filesystem::path& path) {
    // unlink removes a link itself, never what it leads to; a folder in the way stays, and the
    // exclusive create then fails on it.
    ::unlink(path.c_str());
    return FileHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
}

bool write_to_file(const FileHandle& file, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_of(file), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

namespace {

// As many pieces as one writev takes: the pieces a read lends (a hunk or a sector each, a
// megabyte of them) go out in one or a few calls.
bool write_pieces_to_file(const FileHandle& file, ContentPieces pieces) {
    std::array<iovec, IOV_MAX> vectors{};
    std::size_t next = 0;     // the first piece not yet wholly written
    std::size_t written = 0;  // bytes of it already written
    for (;;) {
        std::size_t count = 0;
        for (std::size_t i = next; i < pieces.size() && count < vectors.size(); ++i) {
            const std::span<const std::byte> rest = pieces[i].subspan(i == next ? written : 0);
            if (!rest.empty()) {
                vectors[count++] = {const_cast<std::byte*>(rest.data()), rest.size()};
            }
        }
        if (count == 0) {
            return true;
        }
        const ssize_t result = ::writev(descriptor_of(file), vectors.data(), static_cast<int>(count));
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return false;
        }
        // A short write ends anywhere, inside a piece included.
        for (auto left = static_cast<std::size_t>(result); left > 0;) {
            const std::size_t rest = pieces[next].size() - written;
            if (left < rest) {
                written += left;
                left = 0;
            } else {
                left -= rest;
                ++next;
                written = 0;
            }
        }
    }
}

// Makes the rename itself durable. Best effort: the target already holds the whole new
// content, and losing the rename in a power cut leaves the whole old content.
void sync_folder_of(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const FileHandle folder_handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_handle) {
        ::fsync(descriptor_of(folder_handle));
    }
}

}  // namespace

bool write_file_atomically(const std::filesystem::path& path, const ContentProducer& produce) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    FileHandle file = create_new_file(temporary);
    if (!file) {
        return false;
    }
    bool written = produce([&file](ContentPieces pieces) { return write_pieces_to_file(file, pieces); });
    // The data must be on the disk before the rename, or a power cut can leave an empty target.
    written = written && ::fsync(descriptor_of(file)) == 0;
    // A failed close can mean data never reached the file.
    written = ::close(static_cast<int>(file.release())) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    sync_folder_of(path);
    return true;
}

bool is_cloud_placeholder(const std::filesystem::path&) { return false; }

}  // namespace vorn
