#include "platform/cloud_placeholder.h"

#include "platform/win/handle.h"
#include "platform/win/windows_api.h"

namespace vorn {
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
