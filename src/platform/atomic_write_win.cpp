#include "platform/atomic_write.h"

#include "platform/win/windows_api.h"

#include <cstdio>
#include <memory>

namespace vorn {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool write_file_atomically(const std::filesystem::path& path, const ContentProducer& produce) {
    const std::wstring target = path.wstring();
    const std::wstring temporary = target + L".tmp";
    FilePointer file(_wfopen(temporary.c_str(), L"wb"));
    if (!file) {
        return false;
    }
    bool written = produce([&file](std::span<const std::byte> piece) {
        return std::fwrite(piece.data(), 1, piece.size(), file.get()) == piece.size();
    });
    written = written && std::fflush(file.get()) == 0;
    // A failed close can mean buffered data never reached the file.
    written = std::fclose(file.release()) == 0 && written;
    if (!written || !MoveFileExW(temporary.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace vorn
