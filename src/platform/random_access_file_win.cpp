#include "platform/random_access_file.h"

#include "platform/win/handle.h"
#include "platform/win/windows_api.h"

#include <algorithm>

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

}  // namespace vorn
