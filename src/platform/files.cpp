#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vorn {

std::string read_whole_file(const std::filesystem::path& path) {
    const CFile file = open_c_file(path, "rb");
    if (!file) {
        return {};
    }
    constexpr std::size_t kBlockSize = 65536;
    std::vector<char> block(kBlockSize);
    std::string contents;
    for (;;) {
        const std::size_t count = std::fread(block.data(), 1, kBlockSize, file.get());
        if (count == 0) {
            break;
        }
        contents.append(block.data(), count);
    }
    if (std::ferror(file.get()) != 0) {
        contents.clear();
    }
    return contents;
}

bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    return write_file_atomically(
        path, [bytes](const ContentSink& sink) { return sink(std::as_bytes(std::span(bytes.data(), bytes.size()))); });
}

bool ReadWindow::read_at(const RandomAccessFile& file, std::uint64_t offset, void* buffer, std::size_t bytes) {
    if (bytes > kSize) {
        return file.read_at(offset, buffer, bytes);
    }
    if (offset < start_ || offset + bytes > start_ + bytes_.size()) {
        if (offset >= file.size() || file.size() - offset < bytes) {
            return false;
        }
        bytes_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kSize, file.size() - offset)));
        if (!file.read_at(offset, bytes_.data(), bytes_.size())) {
            bytes_.clear();
            return false;
        }
        start_ = offset;
    }
    std::memcpy(buffer, bytes_.data() + (offset - start_), bytes);
    return true;
}

}  // namespace vorn
