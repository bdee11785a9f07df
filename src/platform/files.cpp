#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace vorn {

std::string read_whole_file(const std::filesystem::path& path, std::size_t longest) {
    std::error_code ignored;  // every failure reads as the empty string
    const std::unique_ptr<RandomAccessFile> file = RandomAccessFile::open(path, ignored);
    if (!file || file->size() > longest) {
        return {};
    }
    std::string contents(static_cast<std::size_t>(file->size()), '\0');
    if (!file->read_at(0, contents.data(), contents.size())) {
        contents.clear();
    }
    return contents;
}

bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    return write_file_atomically(path, [bytes](const ContentSink& sink) {
        const std::span<const std::byte> whole = std::as_bytes(std::span(bytes.data(), bytes.size()));
        return sink(ContentPieces(&whole, 1));
    });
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
