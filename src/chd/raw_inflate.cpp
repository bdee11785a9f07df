#include "chd/raw_inflate.h"

#include <libdeflate.h>

namespace vorn::chd {

RawInflater::RawInflater() : decompressor_(libdeflate_alloc_decompressor()) {}

void RawInflater::Free::operator()(libdeflate_decompressor* decompressor) const {
    libdeflate_free_decompressor(decompressor);
}

std::optional<std::size_t> RawInflater::inflate(const void* in, std::size_t in_size, void* out, std::size_t out_size) {
    if (!ready()) {
        return std::nullopt;
    }
    std::size_t made = 0;
    if (libdeflate_deflate_decompress(decompressor_.get(), in, in_size, out, out_size, &made) != LIBDEFLATE_SUCCESS) {
        return std::nullopt;
    }
    return made;
}

}  // namespace vorn::chd
