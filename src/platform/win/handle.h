#pragma once
// Owners for Win32 kernel handles, closed on every path.
#include "platform/unique_handle.h"
#include "platform/win/windows_api.h"

namespace vorn::win {

// A kernel handle closed with CloseHandle. Both null and INVALID_HANDLE_VALUE mean "none".
struct KernelHandleTraits {
    using handle_type = HANDLE;
    static HANDLE invalid() noexcept { return nullptr; }
    static bool is_valid(HANDLE handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void close(HANDLE handle) noexcept { CloseHandle(handle); }
};
using Handle = UniqueHandle<KernelHandleTraits>;

// A search of FindFirstFileExW, ended with FindClose.
struct FindSearchTraits {
    using handle_type = HANDLE;
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool is_valid(HANDLE search) noexcept { return search != INVALID_HANDLE_VALUE; }
    static void close(HANDLE search) noexcept { FindClose(search); }
};
using FindSearch = UniqueHandle<FindSearchTraits>;

}  // namespace vorn::win
