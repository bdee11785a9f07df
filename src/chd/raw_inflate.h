#pragma once
// One complete raw DEFLATE buffer (no zlib or gzip wrapper) inflated at once: a CHD hunk's zlib
// data and a CSO block are each such a buffer. libdeflate decodes a whole buffer two to three
// times faster than zlib's streaming inflate, and to the same bytes.
#include <cstddef>
#include <memory>
#include <optional>

struct libdeflate_decompressor;

namespace vorn::chd {

class RawInflater {
public:
    RawInflater();
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;

    // False when the library could not set itself up (out of memory).
    [[nodiscard]] bool ready() const { return decompressor_ != nullptr; }

    // Inflates the stream at in into at most out_size bytes at out and returns how many it made,
    // or nothing when the stream is damaged, or would make more than out_size bytes. Input after
    // the stream's end is ignored.
    std::optional<std::size_t> inflate(const void* in, std::size_t in_size, void* out, std::size_t out_size);

private:
    struct Free {
        void operator()(libdeflate_decompressor* decompressor) const;
    };
    std::unique_ptr<libdeflate_decompressor, Free> decompressor_;
};

}  // namespace vorn::chd
