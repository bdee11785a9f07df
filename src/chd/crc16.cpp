#include "chd/crc16.h"

#include <array>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORN_CRC16_CARRYLESS 1
#endif

namespace vorn::chd {
namespace {

constexpr unsigned kPolynomial = 0x1021;  // x^16 + x^12 + x^5 + 1, without its x^16

// A 16-bit remainder times x, modulo the polynomial: one bit's step of the CRC register.
constexpr unsigned times_x(unsigned remainder) {
    return (remainder & 0x8000u) != 0 ? ((remainder << 1) ^ kPolynomial) & 0xFFFFu : remainder << 1;
}

// tables[k][x]: the CRC register contribution of byte x followed by k zero bytes. With them eight
// bytes are folded in per step instead of one.
using CrcTables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr CrcTables make_tables() {
    CrcTables tables{};
    for (unsigned x = 0; x < 256; ++x) {
        unsigned crc = x << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = times_x(crc);
        }
        tables[0][x] = static_cast<std::uint16_t>(crc);
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (unsigned x = 0; x < 256; ++x) {
            const unsigned previous = tables[k - 1][x];
            tables[k][x] = static_cast<std::uint16_t>((previous << 8) ^ tables[0][previous >> 8]);
        }
    }
    return tables;
}

constexpr CrcTables tables = make_tables();

std::uint16_t crc16_by_tables(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
    unsigned value = crc;
    for (; size >= 8; size -= 8, data += 8) {
        value = tables[7][data[0] ^ (value >> 8)] ^ tables[6][data[1] ^ (value & 0xFFu)] ^ tables[5][data[2]] ^
                tables[4][data[3]] ^ tables[3][data[4]] ^ tables[2][data[5]] ^ tables[1][data[6]] ^ tables[0][data[7]];
    }
    for (; size > 0; --size, ++data) {
        value = ((value << 8) ^ tables[0][(value >> 8) ^ *data]) & 0xFFFFu;
    }
    return static_cast<std::uint16_t>(value);
}

#ifdef VORN_CRC16_CARRYLESS

// The data as a polynomial over GF(2), first byte's top bit highest, and its CRC is that
// polynomial times x^16, modulo the CRC's polynomial. A 16-byte block A = high·x^64 + low moved
// n bits further on is A·x^n, which is congruent to high·(x^(n+64) mod P) + low·(x^n mod P): two
// carry-less products of 64 by 16 bits, which fit in 128 bits again. So the blocks are folded
// together with multiplications, four chains at a time (each 64 bytes apart), and only the last
// block and the tail go through the tables.

// x^n modulo the CRC's polynomial.
constexpr unsigned x_power_mod(unsigned n) {
    unsigned remainder = 1;
    for (unsigned i = 0; i < n; ++i) {
        remainder = times_x(remainder);
    }
    return remainder;
}

constexpr std::size_t kBlock = 16;
constexpr std::size_t kChains = 4;
// Factors for the high and the low half of a block moved one block on, or past all the chains.
constexpr long long kOneBlockHigh = x_power_mod(128 + 64);
constexpr long long kOneBlockLow = x_power_mod(128);
constexpr long long kAllChainsHigh = x_power_mod(kChains * 128 + 64);
constexpr long long kAllChainsLow = x_power_mod(kChains * 128);

// 16 bytes as one 128-bit number, the first byte the most significant, and back.
__attribute__((target("pclmul,ssse3"))) __m128i reverse_bytes(__m128i block) {
    return _mm_shuffle_epi8(block, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

__attribute__((target("pclmul,ssse3"))) __m128i load_block(const std::uint8_t* at) {
    return reverse_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

__attribute__((target("pclmul,ssse3"))) __m128i fold(__m128i block, __m128i factors) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, factors, 0x00), _mm_clmulepi64_si128(block, factors, 0x11));
}

__attribute__((target("pclmul,ssse3"))) std::uint16_t crc16_carryless(const std::uint8_t* data, std::size_t size,
                                                                      std::uint16_t crc) {
    const __m128i by_one_block = _mm_set_epi64x(kOneBlockHigh, kOneBlockLow);
    const __m128i by_all_chains = _mm_set_epi64x(kAllChainsHigh, kAllChainsLow);

    __m128i chains[kChains];
    for (std::size_t k = 0; k < kChains; ++k) {
        chains[k] = load_block(data + k * kBlock);
    }
    // The register so far is the same as those 16 bits added to the first two bytes.
    chains[0] = _mm_xor_si128(chains[0], _mm_set_epi64x(static_cast<long long>(std::uint64_t{crc} << 48), 0));
    std::size_t done = kChains * kBlock;
    for (; size - done >= kChains * kBlock; done += kChains * kBlock) {
        for (std::size_t k = 0; k < kChains; ++k) {
            chains[k] = _mm_xor_si128(fold(chains[k], by_all_chains), load_block(data + done + k * kBlock));
        }
    }
    __m128i folded = chains[0];
    for (std::size_t k = 1; k < kChains; ++k) {
        folded = _mm_xor_si128(fold(folded, by_one_block), chains[k]);
    }
    for (; size - done >= kBlock; done += kBlock) {
        folded = _mm_xor_si128(fold(folded, by_one_block), load_block(data + done));
    }
    alignas(16) std::uint8_t last[kBlock];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), reverse_bytes(folded));
    return crc16_by_tables(data + done, size - done, crc16_by_tables(last, kBlock, 0));
}

bool has_carryless_multiply() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return has;
}

#endif

}  // namespace

std::uint16_t crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
#ifdef VORN_CRC16_CARRYLESS
    // Every hunk is checked, so this is on the decoding's hot path: with the tables alone it took
    // a third of a zstd DVD's decode time. The tables remain for short data and for processors
    // without carry-less multiplication.
    if (size >= kChains * kBlock && has_carryless_multiply()) {
        return crc16_carryless(data, size, crc);
    }
#endif
    return crc16_by_tables(data, size, crc);
}

}  // namespace vorn::chd
