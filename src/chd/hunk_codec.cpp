#include "chd/hunk_codec.h"

#include "chd/cd_codec.h"
#include "chd/deflate_decoder.h"
#include "chd/flac_codec.h"
#include "chd/huffman_codec.h"
#include "chd/lzma_decoder.h"
#include "chd/zstd_decoder.h"

#include <algorithm>
#include <iterator>

namespace vorn::chd {
namespace {

bool is_cd_codec(std::uint32_t codec) {
    return codec == CHD_CODEC_CD_ZLIB || codec == CHD_CODEC_CD_LZMA || codec == CHD_CODEC_CD_FLAC ||
           codec == CHD_CODEC_CD_ZSTD;
}

std::unique_ptr<HunkCodec> create_codec(std::uint32_t codec, std::uint32_t hunk_bytes) {
    switch (codec) {
        case CHD_CODEC_ZLIB:
            return std::make_unique<DeflateDecoder>();
        case CHD_CODEC_LZMA:
            return std::make_unique<LzmaDecoder>();
        case CHD_CODEC_HUFFMAN:
            return std::make_unique<HuffmanCodec>();
        case CHD_CODEC_FLAC:
            return std::make_unique<FlacCodec>();
        case CHD_CODEC_ZSTD:
            return std::make_unique<ZstdDecoder>();
        case CHD_CODEC_CD_ZLIB:
            return std::make_unique<CdCodec>(std::make_unique<DeflateDecoder>(), std::make_unique<DeflateDecoder>(),
                                             hunk_bytes);
        case CHD_CODEC_CD_LZMA:
            return std::make_unique<CdCodec>(std::make_unique<LzmaDecoder>(), std::make_unique<DeflateDecoder>(),
                                             hunk_bytes);
        case CHD_CODEC_CD_ZSTD:
            return std::make_unique<CdCodec>(std::make_unique<ZstdDecoder>(), std::make_unique<ZstdDecoder>(),
                                             hunk_bytes);
        case CHD_CODEC_CD_FLAC:
            return std::make_unique<CdFlacCodec>(hunk_bytes);
        default:
            return nullptr;
    }
}

}  // namespace

bool is_known_codec(std::uint32_t codec) {
    constexpr std::uint32_t known[] = {CHD_CODEC_ZLIB,    CHD_CODEC_LZMA,    CHD_CODEC_HUFFMAN,
                                       CHD_CODEC_FLAC,    CHD_CODEC_ZSTD,    CHD_CODEC_CD_ZLIB,
                                       CHD_CODEC_CD_LZMA, CHD_CODEC_CD_FLAC, CHD_CODEC_CD_ZSTD};
    return std::find(std::begin(known), std::end(known), codec) != std::end(known);
}

chd_error make_hunk_codec(std::uint32_t codec, std::uint32_t hunk_bytes, std::unique_ptr<HunkCodec>& out) {
    out.reset();
    if ((is_cd_codec(codec) && hunk_bytes % cd_frame_bytes != 0) || (codec == CHD_CODEC_FLAC && hunk_bytes % 4 != 0)) {
        return CHDERR_INVALID_DATA;
    }
    out = create_codec(codec, hunk_bytes);
    if (out == nullptr) {
        return CHDERR_UNSUPPORTED_FORMAT;
    }
    if (!out->ready()) {
        out.reset();
        return CHDERR_OUT_OF_MEMORY;
    }
    return CHDERR_NONE;
}

}  // namespace vorn::chd
