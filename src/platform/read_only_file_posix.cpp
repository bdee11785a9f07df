#include "platform/read_only_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace vorn {

bool ReadOnlyFile::open(const std::filesystem::path& path) {
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    handle_ = fd;
    return true;
}

void ReadOnlyFile::close() {
    if (is_open()) {
        ::close(static_cast<int>(handle_));
        handle_ = kNone;
    }
}

bool ReadOnlyFile::read_at(std::uint64_t offset, std::span<std::byte> out) {
    if (!is_open()) {
        return false;
    }
    while (!out.empty()) {
        const ssize_t got = ::pread(static_cast<int>(handle_), out.data(), out.size(), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        out = out.subspan(static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

}  // namespace vorn
