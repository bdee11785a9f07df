#include "chd/cd_ecc.h"

#include <array>
#include <cstring>

namespace vorn::chd {
namespace {

constexpr std::uint8_t sync_pattern[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

constexpr int header_offset = 12;  // parity source bytes are counted from here
constexpr int mode_offset = 15;
constexpr int p_offset = 2076;
constexpr int p_vectors = 86;
constexpr int p_length = 24;
constexpr int q_offset = 2248;
constexpr int q_vectors = 52;
constexpr int q_length = 43;

struct GaloisTables {
    std::array<std::uint8_t, 256> times_alpha{};      // x * 2 in GF(2^8) mod x^8+x^4+x^3+x^2+1
    std::array<std::uint8_t, 256> divide_by_three{};  // y -> x with x * 3 = y
};

constexpr GaloisTables make_galois_tables() {
    GaloisTables tables;
    for (unsigned x = 0; x < 256; ++x) {
        const unsigned doubled = ((x << 1) ^ ((x & 0x80u) != 0 ? 0x11Du : 0u)) & 0xFFu;
        tables.times_alpha[x] = static_cast<std::uint8_t>(doubled);
        tables.divide_by_three[x ^ doubled] = static_cast<std::uint8_t>(x);
    }
    return tables;
}

using QOffsets = std::array<std::array<std::uint16_t, q_length>, q_vectors>;

constexpr QOffsets make_q_offsets() {
    QOffsets offsets{};
    for (int b = 0; b < q_vectors; ++b) {
        for (int j = 0; j < q_length; ++j) {
            offsets[static_cast<std::size_t>(b)][static_cast<std::size_t>(j)] =
                static_cast<std::uint16_t>(2 * ((44 * j + 43 * (b >> 1)) % 1118) + (b & 1));
        }
    }
    return offsets;
}

constexpr GaloisTables galois = make_galois_tables();
constexpr QOffsets q_offsets = make_q_offsets();

// Computes the two parity bytes of one vector from its source bytes.
struct ParityPair {
    std::uint8_t first;
    std::uint8_t second;
};

template <typename Offsets>
ParityPair parity_of(const std::uint8_t* source, Offsets offsets, int length) {
    std::uint8_t sum = 0;
    std::uint8_t weighted = 0;
    for (int j = 0; j < length; ++j) {
        const std::uint8_t x = source[offsets(j)];
        sum ^= x;
        weighted = galois.times_alpha[weighted ^ x];
    }
    const std::uint8_t first = galois.divide_by_three[galois.times_alpha[weighted] ^ sum];
    return {first, static_cast<std::uint8_t>(sum ^ first)};
}

}  // namespace

void cd_regenerate_sync_and_ecc(std::uint8_t* sector) {
    std::memcpy(sector, sync_pattern, sizeof sync_pattern);
    // The parity source is the sector from its header on; a mode 2 header counts as zero, so work
    // on the sector itself with the header temporarily cleared.
    std::uint8_t header[4];
    std::memcpy(header, sector + header_offset, sizeof header);
    const bool mode2 = sector[mode_offset] == 2;
    if (mode2) {
        std::memset(sector + header_offset, 0, sizeof header);
    }
    const std::uint8_t* source = sector + header_offset;
    for (int b = 0; b < p_vectors; ++b) {
        const ParityPair parity = parity_of(
            source, [b](int j) { return b + p_vectors * j; }, p_length);
        sector[p_offset + b] = parity.first;
        sector[p_offset + p_vectors + b] = parity.second;
    }
    for (int b = 0; b < q_vectors; ++b) {
        const auto& row = q_offsets[static_cast<std::size_t>(b)];
        const ParityPair parity = parity_of(
            source, [&row](int j) { return row[static_cast<std::size_t>(j)]; }, q_length);
        sector[q_offset + b] = parity.first;
        sector[q_offset + q_vectors + b] = parity.second;
    }
    if (mode2) {
        std::memcpy(sector + header_offset, header, sizeof header);
    }
}

}  // namespace vorn::chd
