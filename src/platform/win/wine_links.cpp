#include "platform/win/wine_links.h"

#include "platform/win/support.h"

namespace vorn::win {

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::optional<std::wstring> final_path(const std::wstring& path) {
    const Handle entry(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!entry.valid()) {
        return std::nullopt;
    }
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(entry.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED);
        if (length == 0) {
            return std::nullopt;
        }
        const bool fitted = length < buffer.size();
        buffer.resize(length);
        if (fitted) {
            return buffer;
        }
    }
}

std::wstring final_path_below(const std::wstring& folder_final_path, const std::wstring& name) {
    if (folder_final_path.empty()) {
        return {};
    }
    // A drive's root ends in its separator already.
    return folder_final_path.back() == L'\\' ? folder_final_path + name : folder_final_path + L"\\" + name;
}

bool resolves_to(const std::wstring& path, const std::wstring& expected_final_path) {
    const std::optional<std::wstring> resolved = final_path(path);
    return resolved &&
           CompareStringOrdinal(resolved->c_str(), static_cast<int>(resolved->size()), expected_final_path.c_str(),
                                static_cast<int>(expected_final_path.size()), TRUE) == CSTR_EQUAL;
}

std::optional<std::wstring> expected_final_path(const std::filesystem::path& path) {
    if (!running_under_wine()) {
        return std::wstring();
    }
    const std::optional<std::wstring> folder_final_path = final_path(path.parent_path().native());
    if (!folder_final_path) {
        return std::nullopt;
    }
    return final_path_below(*folder_final_path, path.filename().native());
}

bool is_wine_link(const std::filesystem::path& path) {
    const std::optional<std::wstring> expected = expected_final_path(path);
    return !expected || (!expected->empty() && !resolves_to(path.native(), *expected));
}

}  // namespace vorn::win
