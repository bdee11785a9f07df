#pragma once
// Where the disc tests find the images that make_disc_fixtures.sh made, and small helpers
// around them.
#include "disc/formats/sector_image.h"
#include "platform/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn::test {

inline std::string disc_fixture(std::string_view name) {
    return std::string(VORN_DISC_FIXTURES "/") + std::string(name);
}

// The file at path (UTF-8) opened as the reader opens an image's file, for a test that opens one
// kind of image itself. A file that cannot be opened throws, which fails the test.
inline ImageFile image_file(const std::string& path) {
    std::optional<ImageFile> file = open_image_file(path_from_utf8(path));
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    return std::move(*file);
}

// Read in one call: tens of megabytes a character at a time take seconds in a debug build.
inline std::string file_bytes(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::string bytes(error ? 0 : static_cast<std::size_t>(size), '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What make_disc_fixtures.sh writes into sector s of a file with that label.
inline std::string pattern_sector(std::string_view label, std::uint32_t sector) {
    char line[64];
    std::snprintf(line, sizeof line, "%.*s sector %08u ", static_cast<int>(label.size()), label.data(), sector);
    std::string bytes;
    while (bytes.size() < 2048) {
        bytes += line;
    }
    bytes.resize(2048);
    return bytes;
}

// An ISO image's bytes with the record of a file in its root directory changed to claim the given
// extent, as a damaged or hostile image may: name as the record holds it ("CORE.QVB;1"). The
// image is returned unchanged when no such record is found.
inline std::string with_root_file_extent(std::string iso, std::string_view name, std::uint32_t sector,
                                         std::uint32_t size) {
    const auto u32_at = [&iso](std::size_t at) {
        return std::uint32_t{static_cast<unsigned char>(iso[at])} |
               std::uint32_t{static_cast<unsigned char>(iso[at + 1])} << 8 |
               std::uint32_t{static_cast<unsigned char>(iso[at + 2])} << 16 |
               std::uint32_t{static_cast<unsigned char>(iso[at + 3])} << 24;
    };
    const auto put_both_endian = [&iso](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            iso[at + i] = static_cast<char>(value >> (8 * i));
            iso[at + 7 - i] = static_cast<char>(value >> (8 * i));
        }
    };
    const std::size_t root = std::size_t{u32_at(16 * 2048 + 158)} * 2048;
    const std::size_t end = root + u32_at(16 * 2048 + 166);
    for (std::size_t at = root; at + 33 < end && at + 33 < iso.size() && iso[at] != 0;
         at += static_cast<unsigned char>(iso[at])) {
        if (std::string_view(iso).substr(at + 33, static_cast<unsigned char>(iso[at + 32])) == name) {
            put_both_endian(at + 2, sector);
            put_both_endian(at + 10, size);
            break;
        }
    }
    return iso;
}

}  // namespace vorn::test
