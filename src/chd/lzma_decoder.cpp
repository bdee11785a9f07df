#include "chd/lzma_decoder.h"

#include <algorithm>

namespace vorn::chd {

LzmaDecoder::~LzmaDecoder() { lzma_end(&stream_); }

bool LzmaDecoder::decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) {
    if (dst_size > 0xFFFFFFFFu) {
        return false;
    }
    // The output size is known, so the extended LZMA1 filter can stop exactly there without an end
    // marker. A dictionary as large as the output is enough: no match reaches before its start.
    // liblzma keeps its allocations across these re-initialisations while the sizes stay the same.
    lzma_options_lzma options{};
    options.dict_size = std::max<std::uint32_t>(static_cast<std::uint32_t>(dst_size), LZMA_DICT_SIZE_MIN);
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    options.ext_flags = 0;
    options.ext_size_low = static_cast<std::uint32_t>(dst_size);
    options.ext_size_high = 0;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_raw_decoder(&stream_, filters) != LZMA_OK) {
        return false;
    }
    stream_.next_in = src;
    stream_.avail_in = src_size;
    stream_.next_out = dst;
    stream_.avail_out = dst_size;
    const lzma_ret result = lzma_code(&stream_, LZMA_RUN);
    return result == LZMA_STREAM_END && stream_.avail_out == 0;
}

}  // namespace vorn::chd
