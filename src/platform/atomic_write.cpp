#include "platform/atomic_write.h"

namespace vorn {

bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    return write_file_atomically(
        path, [bytes](const ContentSink& sink) { return sink(std::as_bytes(std::span(bytes.data(), bytes.size()))); });
}

}  // namespace vorn
