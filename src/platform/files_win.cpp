#include "platform/files.h"

#include "platform/links.h"
#include "platform/win/support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <utility>

namespace vorn {
namespace {

class WinRandomAccessFile final : public RandomAccessFile {
public:
    WinRandomAccessFile(win::Handle file, std::uint64_t size) : RandomAccessFile(size), file_(std::move(file)) {}

    bool read_at(std::uint64_t offset, void* buffer, std::size_t bytes) const override {
        auto* out = static_cast<unsigned char*>(buffer);
        while (bytes > 0) {
            // A positioned read: the OVERLAPPED offset on a synchronous handle, so no shared
            // file pointer is involved.
            OVERLAPPED position{};
            position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
            position.OffsetHigh = static_cast<DWORD>(offset >> 32);
            const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes, 1u << 30));
            DWORD got = 0;
            if (!ReadFile(file_.get(), out, wanted, &got, &position) || got == 0) {
                return false;
            }
            out += got;
            offset += got;
            bytes -= got;
        }
        return true;
    }

private:
    win::Handle file_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> RandomAccessFile::open(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    win::Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD code = GetLastError();
        error = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                    ? std::make_error_code(std::errc::no_such_file_or_directory)
                    : std::error_code(static_cast<int>(code), std::system_category());
        return nullptr;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) {
        error = std::make_error_code(std::errc::invalid_argument);
        return nullptr;
    }
    return std::make_unique<WinRandomAccessFile>(std::move(file), static_cast<std::uint64_t>(size.QuadPart));
}

void FileHandleTraits::close(handle_type handle) noexcept { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

CFile open_c_file(const std::filesystem::path& path, const char* mode) {
    return CFile(_wfopen(path.c_str(), win::widen(mode).c_str()));
}

namespace {

// An antivirus scanner opens a freshly written file for a moment, and a rename or delete of it
// (or over it) fails meanwhile with a sharing violation or access denied. Such a failure is tried
// again until the scan is likely over; any other failure is final at once.
bool retry_while_file_is_busy(const auto& operation) {
    constexpr auto kPatience = std::chrono::seconds(2);
    constexpr auto kPause = std::chrono::milliseconds(50);
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (!operation()) {
        const DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) ||
            std::chrono::steady_clock::now() >= give_up) {
            return false;
        }
        std::this_thread::sleep_for(kPause);
    }
    return true;
}

HANDLE handle_of(const FileHandle& file) { return reinterpret_cast<HANDLE>(file.get()); }

// A file goes (once a scanner lets it), a link as the link itself. Under Wine a Unix link cannot be
// removed as itself and stays, as does a real folder: the exclusive create then fails on it.
void remove_stale_entry(const std::filesystem::path& path) {
    switch (own_entry_kind(path)) {
        case OwnEntryKind::file:
            retry_while_file_is_busy([&] { return DeleteFileW(path.c_str()) != 0; });
            break;
        case OwnEntryKind::link: {
            std::error_code ignored;  // a link that stays fails the create
            remove_entry(path, ignored);
            break;
        }
        default:
            break;
    }
}

}  // namespace

FileHandle create_new_file(const std::filesystem::path& path) {
    remove_stale_entry(path);
    // CREATE_NEW fails on any entry of the name; FILE_FLAG_OPEN_REPARSE_POINT makes that name
    // the link itself, should one have been planted since.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return FileHandle(reinterpret_cast<FileHandle::handle_type>(file));
}

bool write_to_file(const FileHandle& file, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle_of(file), bytes.data(), wanted, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

namespace {

// Windows writes gathered pieces only to unbuffered files, in pieces of whole pages, so small
// pieces are gathered into one buffer and written together: every WriteFile is a call into the
// system of its own. Large ones are written as they are.
class GatheringWriter {
public:
    explicit GatheringWriter(const FileHandle& file) : file_(file) {}

    bool write(ContentPieces pieces) {
        for (const std::span<const std::byte> piece : pieces) {
            if (!take(piece)) {
                return false;
            }
        }
        return flush();
    }

private:
    static constexpr std::size_t kGathered = 1u << 20;

    // Gathers a small piece; writes a large one at once, and any piece when no memory can be
    // had to gather in.
    bool take(std::span<const std::byte> piece) {
        if (piece.size() >= kGathered / 2 || !has_buffer()) {
            return flush() && write_to_file(file_, piece);
        }
        if (gathered_ + piece.size() > kGathered && !flush()) {
            return false;
        }
        std::memcpy(buffer_.get() + gathered_, piece.data(), piece.size());
        gathered_ += piece.size();
        return true;
    }

    bool has_buffer() {
        if (!buffer_) {
            buffer_.reset(new (std::nothrow) std::byte[kGathered]);
        }
        return buffer_ != nullptr;
    }

    bool flush() {
        const bool written = gathered_ == 0 || write_to_file(file_, std::span(buffer_.get(), gathered_));
        gathered_ = 0;
        return written;
    }

    const FileHandle& file_;
    std::unique_ptr<std::byte[]> buffer_;
    std::size_t gathered_ = 0;
};

}  // namespace

bool write_file_atomically(const std::filesystem::path& path, const ContentProducer& produce) {
    const std::wstring target = path.wstring();
    const std::wstring temporary = target + L".tmp";
    FileHandle file = create_new_file(temporary);
    if (!file) {
        return false;
    }
    GatheringWriter writer(file);
    bool written = produce([&writer](ContentPieces pieces) { return writer.write(pieces); });
    // The data must be on the disk before the rename, or a power cut can leave an empty target.
    written = written && FlushFileBuffers(handle_of(file));
    // A failed close can mean data never reached the file.
    written = CloseHandle(reinterpret_cast<HANDLE>(file.release())) && written;
    if (!written || !retry_while_file_is_busy([&] {
            return MoveFileExW(temporary.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != 0;
        })) {
        retry_while_file_is_busy([&] { return DeleteFileW(temporary.c_str()) != 0; });
        return false;
    }
    return true;
}

namespace {

// Older SDK headers lack the newer of the two attributes.
constexpr DWORD kRecallOnDataAccess = 0x00400000;  // FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS
constexpr DWORD kPlaceholderAttributes = kRecallOnDataAccess | FILE_ATTRIBUTE_OFFLINE;

}  // namespace

bool is_cloud_placeholder(const std::filesystem::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    if ((attributes & kPlaceholderAttributes) != 0) {
        return true;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return false;
    }
    // A link reports its own attributes; those of its target come through a handle opened for
    // attributes only, which reads no content.
    const win::Handle target(CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    return target.valid() && GetFileInformationByHandle(target.get(), &information) &&
           (information.dwFileAttributes & kPlaceholderAttributes) != 0;
}

}  // namespace vorn
