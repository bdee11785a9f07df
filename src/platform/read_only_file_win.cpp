#include "platform/read_only_file.h"

#include "platform/win/windows_api.h"

#include <algorithm>

namespace vorn {
namespace {

HANDLE as_handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

bool ReadOnlyFile::open(const std::filesystem::path& path) {
    close();
    // Other programs may keep the image open, even for writing; reading it is still fine.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return true;
}

void ReadOnlyFile::close() {
    if (is_open()) {
        CloseHandle(as_handle(handle_));
        handle_ = kNone;
    }
}

bool ReadOnlyFile::read_at(std::uint64_t offset, std::span<std::byte> out) {
    if (!is_open()) {
        return false;
    }
    while (!out.empty()) {
        // A synchronous handle reads at the offset given in the OVERLAPPED record.
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(offset);
        position.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(out.size(), 1u << 30));
        DWORD got = 0;
        if (!ReadFile(as_handle(handle_), out.data(), wanted, &got, &position) || got == 0) {
            return false;
        }
        out = out.subspan(got);
        offset += got;
    }
    return true;
}

}  // namespace vorn
