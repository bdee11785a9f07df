#pragma once
// CHD's own static Huffman code (used by the compressed map and the huff codec). Its canonical
// code assignment gives the numerically smallest codes to the longest lengths, the opposite of
// DEFLATE's, and the code lengths travel in one of two compact forms.
#include "chd/bit_reader.h"

#include <cstdint>
#include <vector>

namespace vorn::chd {

class HuffmanDecoder {
public:
    // A code over symbols 0 .. symbol_count-1 with codes of at most max_bits (at most 16) bits.
    HuffmanDecoder(int symbol_count, int max_bits);

    // Each import replaces the whole code.

    // Reads the code lengths in their run-length form (the map's form). False when they are
    // malformed or do not make a valid code.
    bool import_tree_rle(BitReader& bits);

    // Reads the code lengths, themselves Huffman-coded (the huff codec's form).
    bool import_tree_huffman(BitReader& bits);

    // Decodes one symbol. A bit pattern that no code covers yields invalid_symbol.
    static constexpr std::uint32_t invalid_symbol = 0xFFFFFFFF;
    std::uint32_t decode_one(BitReader& bits) {
        const std::uint16_t entry = lookup_[bits.peek(table_bits_)];
        const int length = entry & 0x1F;
        if (length == 0) {
            return invalid_symbol;
        }
        bits.remove(length);
        return entry >> 5;
    }

private:
    // Assigns the canonical codes for lengths_ and fills the lookup table.
    bool build_codes();

    int symbol_count_;
    int max_bits_;
    std::vector<std::uint8_t> lengths_;
    // Indexed by the next table_bits_ bits of the stream: symbol << 5 | code length, or 0 where no
    // code begins with that pattern. Sized by the longest code actually present.
    std::vector<std::uint16_t> lookup_;
    int table_bits_ = 1;
};

}  // namespace vorn::chd
