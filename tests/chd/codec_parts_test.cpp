// The hand-written parts of the format, checked against independent values: the CRC-16, the CD
// parity regeneration, and the Huffman code assignment.
#include "chd/bit_reader.h"
#include "chd/cd_ecc.h"
#include "chd/crc16.h"
#include "chd/huffman_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vorn::chd {
namespace {

std::uint16_t crc16_bit_by_bit(const std::uint8_t* data, std::size_t size, unsigned crc = 0xFFFF) {
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= unsigned{data[i]} << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000u) != 0 ? ((crc << 1) ^ 0x1021u) & 0xFFFFu : (crc << 1) & 0xFFFFu;
        }
    }
    return static_cast<std::uint16_t>(crc);
}

TEST(ChdCrc16, MatchesTheCatalogueAndABitwiseCrc) {
    const std::string check = "123456789";
    EXPECT_EQ(crc16(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0x29B1);
    std::vector<std::uint8_t> data;
    for (unsigned i = 0; i < 20000; ++i) {
        data.push_back(static_cast<std::uint8_t>(i * 7 + (i >> 3) + (i >> 11)));
    }
    // Every length up to a few of the long path's 64-byte steps, then hunk sizes, each from
    // several alignments and continuing from several registers (a CRC over pieces).
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 300; ++size) {
        sizes.push_back(size);
    }
    sizes.insert(sizes.end(), {1000, 2048, 2352, 4096, 4097, 19584});
    for (const std::size_t size : sizes) {
        for (const std::size_t offset : {0, 1, 7, 15}) {
            for (const unsigned start : {0xFFFFu, 0x0000u, 0x8001u, 0x1234u}) {
                const auto expected = crc16_bit_by_bit(data.data() + offset, size, start);
                ASSERT_EQ(crc16(data.data() + offset, size, static_cast<std::uint16_t>(start)), expected)
                    << "length " << size << ", offset " << offset << ", from " << start;
            }
        }
    }
}

struct SectorVector {
    const char* what;
    std::array<std::uint8_t, 4> header;
    bool mode2;
    std::array<std::uint8_t, 4> edc;
    std::array<std::uint8_t, 4> p;
    std::array<std::uint8_t, 4> q;
    std::array<std::uint8_t, 4> tail;  // bytes 2348..2351, the end of Q
};

TEST(ChdCdEcc, RegeneratesSyncAndParity) {
    const SectorVector vectors[] = {
        {"mode 1, sector 0, zeros",
         {0x00, 0x02, 0x00, 0x01},
         false,
         {0xc5, 0x13, 0x68, 0x2b},
         {0x00, 0xf7, 0x00, 0xf5},
         {0x00, 0x41, 0x00, 0x00},
         {0x00, 0xc1, 0x00, 0x12}},
        {"mode 1, sector 16, counting bytes",
         {0x00, 0x02, 0x16, 0x01},
         false,
         {0x5e, 0x93, 0x51, 0x92},
         {0x42, 0x13, 0x28, 0x94},
         {0x46, 0xe9, 0x44, 0x86},
         {0x89, 0x7c, 0x8e, 0x23}},
        {"mode 2 form 1, sector 16, counting bytes",
         {0x00, 0x02, 0x16, 0x02},
         true,
         {0xe9, 0x0c, 0xd0, 0x59},
         {0x59, 0xff, 0x7f, 0xd9},
         {0x13, 0xfd, 0x68, 0xaa},
         {0x61, 0x61, 0xd3, 0x87}},
    };
    for (const SectorVector& v : vectors) {
        std::array<std::uint8_t, cd_sector_bytes> sector{};  // sync and parity stripped, as stored
        std::memcpy(&sector[12], v.header.data(), 4);
        const bool counting = v.header[2] == 0x16;
        const int data_offset = v.mode2 ? 24 : 16;
        if (v.mode2) {
            const std::uint8_t subheader[8] = {0, 0, 8, 0, 0, 0, 8, 0};
            std::memcpy(&sector[16], subheader, 8);
        }
        for (int i = 0; i < 2048; ++i) {
            sector[static_cast<std::size_t>(data_offset + i)] = counting ? static_cast<std::uint8_t>(i) : 0;
        }
        std::memcpy(&sector[static_cast<std::size_t>(data_offset + 2048)], v.edc.data(), 4);

        cd_regenerate_sync_and_ecc(sector.data());

        const std::uint8_t sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
        EXPECT_EQ(std::memcmp(sector.data(), sync, 12), 0) << v.what;
        EXPECT_EQ(std::memcmp(&sector[12], v.header.data(), 4), 0) << v.what << ": the header is kept";
        EXPECT_EQ(std::memcmp(&sector[2076], v.p.data(), 4), 0) << v.what;
        EXPECT_EQ(std::memcmp(&sector[2248], v.q.data(), 4), 0) << v.what;
        EXPECT_EQ(std::memcmp(&sector[2348], v.tail.data(), 4), 0) << v.what;
    }
}

// Packs fields of 4 bits, most significant bit first.
std::vector<std::uint8_t> pack_nibbles(const std::vector<int>& nibbles, const std::string& tail_bits) {
    std::string bits;
    for (const int n : nibbles) {
        for (int b = 3; b >= 0; --b) {
            bits += ((n >> b) & 1) != 0 ? '1' : '0';
        }
    }
    bits += tail_bits;
    std::vector<std::uint8_t> bytes((bits.size() + 7) / 8);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] == '1') {
            bytes[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
        }
    }
    return bytes;
}

TEST(ChdHuffman, LongestCodesGetTheSmallestNumbers) {
    // Lengths 1, 2, 2 for symbols 0, 1, 2 and 0 for the other 13, in the run-length form: "1 1"
    // is one length of 1, "1 0 10" is 13 lengths of 0. The code is then 1 = symbol 0, 00 =
    // symbol 1, 01 = symbol 2 (not DEFLATE's 0, 10, 11).
    const std::vector<std::uint8_t> stream = pack_nibbles({1, 1, 2, 2, 1, 0, 10},
                                                          "1"
                                                          "00"
                                                          "01"
                                                          "1");
    BitReader bits(stream.data(), stream.size());
    HuffmanDecoder code(16, 8);
    ASSERT_TRUE(code.import_tree_rle(bits));
    EXPECT_EQ(code.decode_one(bits), 0u);
    EXPECT_EQ(code.decode_one(bits), 1u);
    EXPECT_EQ(code.decode_one(bits), 2u);
    EXPECT_EQ(code.decode_one(bits), 0u);
    EXPECT_FALSE(bits.overflowed());
}

TEST(ChdHuffman, RefusesImpossibleCodes) {
    const std::vector<std::vector<int>> trees = {
        {1, 1, 1, 1, 1, 1, 1, 0, 10},  // three codes of length 1
        {2, 2, 2, 2, 2, 1, 0, 8},      // five codes of length 2
        {9, 1, 0, 12},                 // a length above the maximum of 8
        {1, 0, 15},                    // a run past the last symbol
    };
    for (const auto& tree : trees) {
        const std::vector<std::uint8_t> stream = pack_nibbles(tree, "");
        BitReader bits(stream.data(), stream.size());
        HuffmanDecoder code(16, 8);
        EXPECT_FALSE(code.import_tree_rle(bits)) << "tree starting " << tree[0] << "," << tree[1];
    }
}

}  // namespace
}  // namespace vorn::chd
