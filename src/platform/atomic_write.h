#pragma once
// Replacing a file with new content so that the target holds either its old content or all of
// the new one, never a truncated mix: the content goes to the target's name plus ".tmp" in the
// same folder, is flushed, and is then renamed over the target.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace vorn {

// Replaces the file `path` with exactly `bytes`, or leaves it as it was. Returns whether it
// replaced it; on false no temporary file remains. Reports nothing.
bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Appends the next piece of the content; false when it could not be written.
using ContentSink = std::function<bool(std::span<const std::byte> piece)>;
// Produces the content by calling the sink once per piece; false aborts the write.
using ContentProducer = std::function<bool(const ContentSink& sink)>;

// The same for content too large to hold in memory at once: the target is replaced only when the
// producer and every write succeeded.
bool write_file_atomically(const std::filesystem::path& path, const ContentProducer& produce);

}  // namespace vorn
