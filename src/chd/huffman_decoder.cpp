#include "chd/huffman_decoder.h"

#include <algorithm>
#include <array>

namespace vorn::chd {

HuffmanDecoder::HuffmanDecoder(int symbol_count, int max_bits)
    : symbol_count_(symbol_count), max_bits_(max_bits), lengths_(static_cast<std::size_t>(symbol_count)) {}

bool HuffmanDecoder::import_tree_rle(BitReader& bits) {
    const int field = max_bits_ >= 16 ? 5 : max_bits_ >= 8 ? 4 : 3;
    int symbol = 0;
    while (symbol < symbol_count_) {
        const auto length = static_cast<std::uint8_t>(bits.read(field));
        if (length != 1) {
            lengths_[static_cast<std::size_t>(symbol++)] = length;
            continue;
        }
        // 1 escapes: "1 1" is a single length of 1, "1 L N" is N + 3 symbols of length L.
        const auto repeated = static_cast<std::uint8_t>(bits.read(field));
        if (repeated == 1) {
            lengths_[static_cast<std::size_t>(symbol++)] = 1;
            continue;
        }
        const int count = static_cast<int>(bits.read(field)) + 3;
        if (count > symbol_count_ - symbol) {
            return false;
        }
        std::fill_n(lengths_.begin() + symbol, count, repeated);
        symbol += count;
    }
    return !bits.overflowed() && build_codes();
}

bool HuffmanDecoder::import_tree_huffman(BitReader& bits) {
    // First a small code of 24 symbols (length + 1, or 0 for a run of the previous length).
    HuffmanDecoder small(24, 6);
    small.lengths_[0] = static_cast<std::uint8_t>(bits.read(3));
    const int start = static_cast<int>(bits.read(3)) + 1;
    bool ended = false;
    for (int symbol = 1; symbol < 24; ++symbol) {
        if (symbol < start || ended) {
            continue;  // stays 0
        }
        const auto length = static_cast<std::uint8_t>(bits.read(3));
        ended = length == 7;
        small.lengths_[static_cast<std::size_t>(symbol)] = ended ? 0 : length;
    }
    if (!small.build_codes()) {
        return false;
    }

    // Runs carry 3 bits, extended by enough bits to reach the whole symbol range.
    int run_extension_bits = 0;
    for (unsigned rest = static_cast<unsigned>(symbol_count_ - 9); rest != 0; rest >>= 1) {
        ++run_extension_bits;
    }
    std::uint8_t last = 0;
    int symbol = 0;
    while (symbol < symbol_count_) {
        const std::uint32_t value = small.decode_one(bits);
        if (value == invalid_symbol) {
            return false;
        }
        if (value != 0) {
            last = static_cast<std::uint8_t>(value - 1);
            lengths_[static_cast<std::size_t>(symbol++)] = last;
            continue;
        }
        int count = static_cast<int>(bits.read(3)) + 2;
        if (count == 9) {
            count += static_cast<int>(bits.read(run_extension_bits));
        }
        count = std::min(count, symbol_count_ - symbol);
        std::fill_n(lengths_.begin() + symbol, count, last);
        symbol += count;
    }
    return !bits.overflowed() && build_codes();
}

bool HuffmanDecoder::build_codes() {
    std::array<std::uint32_t, 33> first_code{};  // per length: count, then the next code to give
    int longest = 0;
    for (const std::uint8_t length : lengths_) {
        if (length > max_bits_) {
            return false;
        }
        ++first_code[length];
        longest = std::max<int>(longest, length);
    }
    std::uint32_t start = 0;
    for (int length = 32; length > 0; --length) {
        const std::uint32_t sum = start + first_code[static_cast<std::size_t>(length)];
        if (length != 1 && sum % 2 != 0) {
            return false;
        }
        first_code[static_cast<std::size_t>(length)] = start;
        start = sum / 2;
    }

    table_bits_ = std::max(longest, 1);
    lookup_.assign(std::size_t{1} << table_bits_, 0);
    for (std::size_t symbol = 0; symbol < lengths_.size(); ++symbol) {
        const int length = lengths_[symbol];
        if (length == 0) {
            continue;
        }
        const std::uint32_t code = first_code[static_cast<std::size_t>(length)]++;
        if (code >= (1u << length)) {
            return false;  // more codes of this length than it can hold
        }
        const int shift = table_bits_ - length;
        const auto entry = static_cast<std::uint16_t>(symbol << 5 | static_cast<unsigned>(length));
        std::fill(lookup_.begin() + (code << shift), lookup_.begin() + ((code + 1) << shift), entry);
    }
    return true;
}

}  // namespace vorn::chd
