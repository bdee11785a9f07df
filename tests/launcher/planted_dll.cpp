// A DLL that someone could place beside the launcher under the name of a system DLL. Loaded, it
// leaves "<its own path>.loaded" behind, so a test sees that its code ran in the process.
// It imports kernel32 only, and no run time, so it loads under any name but kernel32's own.
#include "platform/win/support.h"

extern "C" BOOL WINAPI planted_dll_entry(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) {
        return TRUE;
    }
    constexpr DWORD kSuffixLength = 8;  // ".loaded" and its terminator
    WCHAR marker[MAX_PATH + kSuffixLength];
    const DWORD length = GetModuleFileNameW(self, marker, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return TRUE;
    }
    lstrcpyW(marker + length, L".loaded");
    const HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return TRUE;
}
