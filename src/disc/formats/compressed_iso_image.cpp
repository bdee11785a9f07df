#include "disc/formats/compressed_iso_image.h"

#include "chd/byte_order.h"
#include "chd/raw_inflate.h"
#include "disc/disc_sectors.h"
#include "platform/files.h"

#include <lz4.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace vorn {
namespace {

constexpr std::size_t kHeaderSize = 24;
constexpr std::uint32_t kMinimumBlockSize = 2048;
constexpr std::uint32_t kMaximumBlockSize = 1u << 20;
constexpr std::uint32_t kOffsetBits = 0x7FFFFFFFu;
constexpr std::uint32_t kHighBit = 0x80000000u;

// How the high bit of a block's index entry and the block's stored length say it was written.
enum class BlockCoding {
    // CSO version 1: the high bit marks a stored block, the others are raw deflate.
    stored_or_deflate,
    // ZSO: the high bit marks a stored block, the others are LZ4.
    stored_or_lz4,
    // CSO version 2: a block that takes a whole block size or more is stored; of the others the
    // high bit marks LZ4, the rest are raw deflate.
    by_length_then_lz4_or_deflate,
};

enum class BlockMethod { stored, deflate, lz4 };

struct ImageShape {
    BlockCoding coding = BlockCoding::stored_or_deflate;
    std::uint64_t uncompressed_size = 0;
    std::uint32_t block_size = 0;
    std::uint32_t block_count = 0;
    std::uint32_t index_shift = 0;
    std::uint64_t file_size = 0;
    std::uint64_t data_start = 0;  // the first byte after the index
};

// The image's shape from its header, or false for a header this reader does not take.
bool read_shape(const std::array<std::uint8_t, kHeaderSize>& header, CompressedIsoKind kind, std::uint64_t file_size,
                ImageShape& shape) {
    const std::string_view magic(reinterpret_cast<const char*>(header.data()), 4);
    const std::uint8_t version = header[20];
    if (kind == CompressedIsoKind::zso) {
        if (magic != "ZISO" || version > 1) {
            return false;
        }
        shape.coding = BlockCoding::stored_or_lz4;
    } else {
        if (magic != "CISO" || version > 2) {
            return false;
        }
        shape.coding = version == 2 ? BlockCoding::by_length_then_lz4_or_deflate : BlockCoding::stored_or_deflate;
    }
    shape.uncompressed_size = read_le64(&header[8]);
    shape.block_size = read_le32(&header[16]);
    shape.index_shift = header[21];
    const bool power_of_two = (shape.block_size & (shape.block_size - 1)) == 0;
    if (!power_of_two || shape.block_size < kMinimumBlockSize || shape.block_size > kMaximumBlockSize ||
        shape.uncompressed_size > kLargestDiscImage || shape.index_shift > 31) {
        return false;
    }
    const std::uint64_t blocks = (shape.uncompressed_size + shape.block_size - 1) / shape.block_size;
    shape.block_count = static_cast<std::uint32_t>(blocks);
    shape.file_size = file_size;
    shape.data_start = kHeaderSize + (blocks + 1) * 4;
    return shape.data_start <= file_size;
}

// The most compressed data a block may take: stored deflate blocks and LZ4 literal runs add
// less than 1/64 to incompressible data. What lies beyond (padding to the index's alignment)
// is not read.
std::size_t compressed_capacity(std::uint32_t block_size) { return block_size + block_size / 64 + 64; }

// Where an LZ4 block ends and how many bytes it decodes to. LZ4 marks no end: a block ends with the
// literals of a sequence that nothing follows, and here also where only zeros follow, the padding
// that aligns blocks to the index's unit (no sequence begins with three zeros, as its match offset
// would be 0, and fewer cannot hold a sequence that has a match). Nothing when the data is not an
// LZ4 block or decodes to more than limit bytes; the offsets are left to the decoder to check.
struct Lz4Extent {
    std::size_t input = 0;
    std::size_t output = 0;
};

std::optional<Lz4Extent> measure_lz4_block(const std::byte* in, std::size_t size, std::size_t limit) {
    constexpr unsigned kLengthMore = 15;  // a length field of 15 goes on in the following bytes
    std::size_t at = 0;
    std::size_t output = 0;
    const auto read_length = [&](std::size_t& length) {
        for (std::uint8_t more = 255; more == 255; length += more) {
            if (at == size) {
                return false;
            }
            more = static_cast<std::uint8_t>(in[at++]);
        }
        return true;
    };
    for (;;) {
        if (at == size) {
            return std::nullopt;  // a block ends after literals, never before a sequence
        }
        const auto token = static_cast<std::uint8_t>(in[at++]);
        std::size_t literals = token >> 4;
        if ((literals == kLengthMore && !read_length(literals)) || literals > size - at) {
            return std::nullopt;
        }
        at += literals;
        output += literals;
        if (output > limit) {
            return std::nullopt;
        }
        if (std::all_of(in + at, in + size, [](std::byte b) { return b == std::byte{0}; })) {
            return Lz4Extent{.input = at, .output = output};
        }
        if (size - at < 2) {
            return std::nullopt;
        }
        at += 2;  // the match offset
        std::size_t match = token & kLengthMore;
        if (match == kLengthMore && !read_length(match)) {
            return std::nullopt;
        }
        output += match + 4;  // the shortest match is 4 bytes
        if (output > limit) {
            return std::nullopt;
        }
    }
}

class CompressedIsoDecoder final : public BlockDecoder {
public:
    CompressedIsoDecoder(std::unique_ptr<RandomAccessFile> file, const ImageShape& shape,
                         const std::vector<std::uint32_t>& index)
        : file_(std::move(file)), shape_(shape), index_(index), compressed_(compressed_capacity(shape.block_size)) {}

    bool decode(std::uint32_t block, std::byte* out) override {
        const std::uint32_t entry = index_[block];
        const std::uint64_t start = std::uint64_t{entry & kOffsetBits} << shape_.index_shift;
        const std::uint64_t end = std::uint64_t{index_[block + 1] & kOffsetBits} << shape_.index_shift;
        if (start < shape_.data_start || end < start || end > shape_.file_size) {
            return false;
        }
        const std::uint64_t length = end - start;
        // The last block may hold less than a block's worth of the image; maxcso pads it with
        // zeros to a whole block, others store only what there is.
        const std::uint64_t left = shape_.uncompressed_size - std::uint64_t{block} * shape_.block_size;
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(shape_.block_size, left));
        const BlockMethod method = method_of(entry, length);
        if (method == BlockMethod::stored) {
            return length >= size && window_.read_at(*file_, start, out, size);
        }
        const auto read = static_cast<std::size_t>(std::min<std::uint64_t>(length, compressed_.size()));
        if (!window_.read_at(*file_, start, compressed_.data(), read)) {
            return false;
        }
        std::optional<std::size_t> decoded;
        if (method == BlockMethod::deflate) {
            decoded = inflater_.inflate(compressed_.data(), read, out, shape_.block_size);
        } else if (const std::optional<Lz4Extent> lz4 =
                       measure_lz4_block(compressed_.data(), read, shape_.block_size)) {
            // Decoded from exactly the block's own bytes, so that data decoding past the block is
            // refused, as a deflate stream that does not end within the block is.
            const int made =
                LZ4_decompress_safe(reinterpret_cast<const char*>(compressed_.data()), reinterpret_cast<char*>(out),
                                    static_cast<int>(lz4->input), static_cast<int>(shape_.block_size));
            if (made >= 0 && static_cast<std::size_t>(made) == lz4->output) {
                decoded = lz4->output;
            }
        }
        return decoded == shape_.block_size || decoded == size;
    }

private:
    [[nodiscard]] BlockMethod method_of(std::uint32_t entry, std::uint64_t length) const {
        const bool high_bit = (entry & kHighBit) != 0;
        switch (shape_.coding) {
            case BlockCoding::stored_or_deflate:
                return high_bit ? BlockMethod::stored : BlockMethod::deflate;
            case BlockCoding::stored_or_lz4:
                return high_bit ? BlockMethod::stored : BlockMethod::lz4;
            case BlockCoding::by_length_then_lz4_or_deflate:
                if (length >= shape_.block_size) {
                    return BlockMethod::stored;
                }
                return high_bit ? BlockMethod::lz4 : BlockMethod::deflate;
        }
        return BlockMethod::stored;
    }

    std::unique_ptr<RandomAccessFile> file_;
    ReadWindow window_;  // the blocks follow one another in the file
    const ImageShape& shape_;
    const std::vector<std::uint32_t>& index_;
    std::vector<std::byte> compressed_;
    chd::RawInflater inflater_;
};

class CompressedIsoBlocks final : public BlockSource {
public:
    CompressedIsoBlocks(std::filesystem::path path, std::unique_ptr<RandomAccessFile> file, const ImageShape& shape,
                        std::vector<std::uint32_t> index)
        : path_(std::move(path)), shape_(shape), index_(std::move(index)), reading_(std::move(file), shape_, index_) {}

    [[nodiscard]] BlockLayout layout() const override {
        return {.block_size = shape_.block_size,
                .block_count = shape_.block_count,
                .frame_size = kDiscSectorSize,
                .user_data_offset = 0,
                .total_sectors = static_cast<std::uint32_t>(shape_.uncompressed_size / kDiscSectorSize)};
    }
    BlockDecoder& reading_decoder() override { return reading_; }
    // Every decoder reads through a file handle of its own, so that no handle serialises the
    // threads' reads.
    std::unique_ptr<BlockDecoder> worker_decoder() override {
        std::error_code error;
        std::unique_ptr<RandomAccessFile> file = RandomAccessFile::open(path_, error);
        if (!file) {
            return nullptr;
        }
        return std::make_unique<CompressedIsoDecoder>(std::move(file), shape_, index_);
    }

private:
    const std::filesystem::path path_;
    const ImageShape shape_;
    const std::vector<std::uint32_t> index_;
    CompressedIsoDecoder reading_;
};

}  // namespace

std::unique_ptr<BlockSource> open_compressed_iso_blocks(ImageFile image_file, CompressedIsoKind kind) {
    std::unique_ptr<RandomAccessFile>& file = image_file.file;
    std::array<std::uint8_t, kHeaderSize> header{};
    ImageShape shape;
    if (!file->read_at(0, header.data(), header.size()) || !read_shape(header, kind, file->size(), shape)) {
        return nullptr;
    }
    // Bounded by the file's size (read_shape): the index is read whole, once.
    std::vector<std::uint8_t> index_bytes(static_cast<std::size_t>(shape.data_start - kHeaderSize));
    if (!file->read_at(kHeaderSize, index_bytes.data(), index_bytes.size())) {
        return nullptr;
    }
    std::vector<std::uint32_t> index(index_bytes.size() / 4);
    for (std::size_t i = 0; i < index.size(); ++i) {
        index[i] = read_le32(&index_bytes[i * 4]);
    }
    return std::make_unique<CompressedIsoBlocks>(std::move(image_file.path), std::move(file), shape, std::move(index));
}

}  // namespace vorn
