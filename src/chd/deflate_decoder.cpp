#include "chd/deflate_decoder.h"

#include <limits>

namespace vorn::chd {

DeflateDecoder::DeflateDecoder() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }

DeflateDecoder::~DeflateDecoder() {
    if (ready_) {
        inflateEnd(&stream_);
    }
}

bool DeflateDecoder::decode(const std::uint8_t* src, std::size_t src_size, std::uint8_t* dst, std::size_t dst_size) {
    if (!ready_ || src_size > std::numeric_limits<uInt>::max() || dst_size > std::numeric_limits<uInt>::max() ||
        inflateReset(&stream_) != Z_OK) {
        return false;
    }
    stream_.next_in = const_cast<Bytef*>(src);  // zlib's interface is not const-correct; it only reads
    stream_.avail_in = static_cast<uInt>(src_size);
    stream_.next_out = dst;
    stream_.avail_out = static_cast<uInt>(dst_size);
    const int result = inflate(&stream_, Z_FINISH);
    // Filling the output is what counts, as for the format's own reader; the hunk CRC vouches for
    // the content.
    const bool filled = stream_.avail_out == 0 && stream_.total_out == dst_size;
    return filled && (result == Z_STREAM_END || result == Z_OK || result == Z_BUF_ERROR);
}

}  // namespace vorn::chd
