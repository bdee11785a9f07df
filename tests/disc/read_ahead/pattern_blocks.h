#pragma once
// Made-up blocks for the read-ahead tests: each byte of a block says where in it it lies, and
// neighbouring blocks differ, so a sector read from the wrong place shows.
#include "disc/disc_sectors.h"
#include "disc/read_ahead/block_source.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorn::test {

// The bytes of block 0 of size bytes, each telling where in a block it lies.
inline std::vector<std::byte> first_block_pattern(std::size_t size) {
    std::vector<std::byte> bytes(size);
    for (std::size_t offset = 0; offset < size; ++offset) {
        bytes[offset] = static_cast<std::byte>((offset * 7 + offset / 251) & 0xFF);
    }
    return bytes;
}

// Block b's bytes are block 0's, each XOR b x 131, so that neighbouring blocks differ; laid out
// eight bytes at a time, since the tests decode hundreds of megabytes (under ThreadSanitizer too).
inline void lay_out_block(const std::vector<std::byte>& first_block, std::uint32_t block, std::byte* out) {
    const std::uint64_t mask = std::uint64_t{(block * 131) & 0xFF} * 0x0101010101010101u;
    std::size_t offset = 0;
    for (; offset + 8 <= first_block.size(); offset += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, first_block.data() + offset, 8);
        word ^= mask;
        std::memcpy(out + offset, &word, 8);
    }
    for (; offset < first_block.size(); ++offset) {
        out[offset] = first_block[offset] ^ static_cast<std::byte>(mask & 0xFF);
    }
}

// The decodes of the read-ahead workers, counted, for a test to wait on.
class WorkerDecodes {
public:
    void count_one() {
        {
            std::lock_guard lock(lock_);
            ++count_;
        }
        decoded_.notify_all();
    }

    // False when fewer than count have been decoded after a wait far longer than any should take.
    bool wait_for(std::uint32_t count) {
        std::unique_lock lock(lock_);
        return decoded_.wait_for(lock, std::chrono::minutes(2), [&] { return count_ >= count; });
    }

    std::uint32_t count() {
        std::lock_guard lock(lock_);
        return count_;
    }

private:
    std::mutex lock_;
    std::condition_variable decoded_;
    std::uint32_t count_ = 0;
};

class PatternDecoder final : public BlockDecoder {
public:
    PatternDecoder(std::uint32_t block_size, std::uint32_t failing_block, WorkerDecodes* decodes = nullptr)
        : first_block_(first_block_pattern(block_size)), failing_block_(failing_block), decodes_(decodes) {}

    bool decode(std::uint32_t block, std::byte* out) override {
        lay_out_block(first_block_, block, out);
        if (decodes_ != nullptr) {
            decodes_->count_one();
        }
        return block != failing_block_;
    }

private:
    const std::vector<std::byte> first_block_;
    std::uint32_t failing_block_;
    WorkerDecodes* decodes_;
};

// Blocks of the pattern, one of them (failing_block) damaged for every decoder; read-ahead
// workers only when their decodes are counted in worker_decodes.
class PatternBlocks final : public BlockSource {
public:
    explicit PatternBlocks(BlockLayout layout, std::uint32_t failing_block = UINT32_MAX,
                           WorkerDecodes* worker_decodes = nullptr)
        : layout_(layout),
          failing_block_(failing_block),
          decoder_(layout.block_size, failing_block),
          worker_decodes_(worker_decodes) {}

    [[nodiscard]] BlockLayout layout() const override { return layout_; }
    BlockDecoder& reading_decoder() override { return decoder_; }
    std::unique_ptr<BlockDecoder> worker_decoder() override {
        return worker_decodes_ == nullptr
                   ? nullptr
                   : std::make_unique<PatternDecoder>(layout_.block_size, failing_block_, worker_decodes_);
    }

private:
    BlockLayout layout_;
    std::uint32_t failing_block_;
    PatternDecoder decoder_;
    WorkerDecodes* worker_decodes_;
};

inline BlockLayout layout_of(std::uint32_t frame_size, std::uint32_t user_data_offset, std::uint32_t frames_per_block,
                             std::uint32_t blocks) {
    return {.block_size = frame_size * frames_per_block,
            .block_count = blocks,
            .frame_size = frame_size,
            .user_data_offset = user_data_offset,
            .total_sectors = frames_per_block * blocks};
}

// The user data of sectors first to first + count - 1, as the pattern lays them out.
inline std::string expected_sectors(const BlockLayout& layout, std::uint32_t first, std::uint32_t count) {
    const std::uint32_t per_block = layout.block_size / layout.frame_size;
    const std::vector<std::byte> first_block = first_block_pattern(layout.block_size);
    std::vector<std::byte> block_bytes(layout.block_size);
    std::string bytes;
    bytes.reserve(std::size_t{count} * kDiscSectorSize);
    for (std::uint32_t sector = first; sector < first + count; ++sector) {
        if (sector == first || sector % per_block == 0) {
            lay_out_block(first_block, sector / per_block, block_bytes.data());
        }
        const std::size_t start = std::size_t{sector % per_block} * layout.frame_size + layout.user_data_offset;
        bytes.append(reinterpret_cast<const char*>(block_bytes.data() + start), kDiscSectorSize);
    }
    return bytes;
}

}  // namespace vorn::test
