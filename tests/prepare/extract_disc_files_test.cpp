#include "prepare/extract_disc_files.h"

#include "disc/disc_files.h"
#include "disc/disc_fixture.h"
#include "disc/disc_identification.h"
#include "disc/disc_reader.h"
#include "platform/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <set>

namespace vorn {
namespace {

using test::disc_fixture;
using test::files_in;

std::string damaged(const std::string& what) {
    return "The disc image looks incomplete or damaged. Could not read " + what +
           ". Make the image again from your original disc and try again.";
}

class ExtractDiscFiles : public ::testing::Test {
protected:
    void TearDown() override { disc_close(reader); }

    DiscReader reader{disc_reader_settings_of_this_process()};
};

TEST_F(ExtractDiscFiles, CopiesTheFiveFilesAndReplacesOldOnes) {
    const test::TempFolder temp("vorn-extract");
    const std::filesystem::path folder = temp.path() / "work" / "extract";
    std::filesystem::create_directories(folder);
    test::write_bytes(folder / "CORE.QVB", "an older, longer content than the new one has");
    const std::set<std::string> expected = {"SYSTEM.CNF", "SCUS_930.16", "CORE.QVB", "DIRECTOR.QVB", "PLAYMAIN.QVB"};
    std::map<std::string, std::string> iso_files;  // every kind of image must give the ISO's bytes
    ASSERT_TRUE(disc_open(reader, disc_fixture("sample.iso")));
    for (const std::string& name : expected) {
        ASSERT_TRUE(disc_read_file(reader, name, iso_files[name]));
    }
    for (const char* image : {"sample.iso", "sample-dvd.chd", "sample-mode1.cue", "sample-mode1-raw.cue",
                              "sample-mode2.cue", "sample-mode2-raw.cue", "sample-two-files.cue", "sample-mode2.bin",
                              "sample-mode1-raw.mdf", "sample-mode2-raw.iso", "sample-subchannel.img", "sample-dao.nrg",
                              "sample-tao.nrg", "sample.cso", "sample-v2.cso", "sample.zso"}) {
        SCOPED_TRACE(image);
        ASSERT_TRUE(disc_open(reader, disc_fixture(image)));
        std::string message = "untouched";
        ASSERT_TRUE(extract_disc_files(reader, folder, message));
        EXPECT_EQ(message, "untouched");
        EXPECT_EQ(files_in(folder), expected) << "no temporary file is left";
        for (const std::string& name : expected) {
            EXPECT_TRUE(test::file_bytes(folder / name) == iso_files[name]) << name;
        }
        EXPECT_TRUE(disc_read_sectors(reader, 16, 0, {})) << "the image stays open";
    }
}

// What a gzip'd image gives must be what its ISO gives, byte for byte: from the small sample, and
// from a disc whose files lie behind 41 MB of other data (read from the last of them back to the
// first, as the extraction does) in one gzip member and in two.
TEST_F(ExtractDiscFiles, TakesFromAGzipdImageTheFilesOfItsIso) {
    const test::TempFolder temp("vorn-extract");
    const struct {
        const char* image;
        const char* iso;
    } cases[] = {
        {"sample.iso.gz", "sample.iso"},
        {"long-sample.iso.gz", "long-sample.iso"},
        {"long-sample-two-members.iso.gz", "long-sample.iso"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const std::filesystem::path from_iso = temp.path() / c.image / "iso";
        const std::filesystem::path from_image = temp.path() / c.image / "image";
        std::string message;
        ASSERT_TRUE(disc_open(reader, disc_fixture(c.iso)));
        ASSERT_TRUE(extract_disc_files(reader, from_iso, message));
        ASSERT_TRUE(disc_open(reader, disc_fixture(c.image)));
        ASSERT_TRUE(extract_disc_files(reader, from_image, message)) << message;
        ASSERT_EQ(files_in(from_image), files_in(from_iso));
        for (const std::string& name : files_in(from_iso)) {
            EXPECT_TRUE(test::file_bytes(from_image / name) == test::file_bytes(from_iso / name)) << name;
        }
    }
}

// The disc check's pass over a gzip'd image serves the extraction that follows in the same
// process: the extraction restarts at the points the check left near the files instead of
// inflating the file from its start again. Shown by damage planted after the check where only a
// pass from the start inflates (a fifth of the way through the 41 MB before the files: past the
// directories, before the first restart point), the file's size and time kept: the extraction
// still gives every file. A file changed since (its time), or another image opened in between,
// makes the extraction start afresh, and meet the damage.
TEST_F(ExtractDiscFiles, GoesOnFromTheRestartPointsTheDiscCheckLeftInAGzipdImage) {
    const test::TempFolder temp("vorn-extract");
    const std::filesystem::path image = temp.path() / "disc.iso.gz";
    const std::string gzip = test::file_bytes(disc_fixture("long-sample.iso.gz"));
    std::string damaged_gzip = gzip;
    for (std::size_t at = gzip.size() / 5; at < gzip.size() / 5 + 64; ++at) {
        damaged_gzip[at] = static_cast<char>(damaged_gzip[at] ^ 0x5A);
    }
    enum class Between { nothing, another_image_opened, file_changed };
    // Each round's file gets a time of its own: file times may count whole seconds (the Windows
    // build's do), and the rounds take less.
    const std::filesystem::file_time_type first_round = std::filesystem::file_time_type::clock::now();
    for (const Between between : {Between::nothing, Between::another_image_opened, Between::file_changed}) {
        SCOPED_TRACE(static_cast<int>(between));
        const std::filesystem::file_time_type checked =
            first_round + std::chrono::seconds(10 * static_cast<int>(between));
        test::write_bytes(image, gzip);
        std::filesystem::last_write_time(image, checked);
        ASSERT_TRUE(disc_is_supported(reader, path_to_utf8(image)));
        disc_close(reader);
        test::write_bytes(image, damaged_gzip);
        std::filesystem::last_write_time(
            image, between == Between::file_changed ? checked + std::chrono::seconds(1) : checked);
        if (between == Between::another_image_opened) {
            ASSERT_TRUE(disc_open(reader, disc_fixture("sample.iso")));
        }
        std::string message;
        ASSERT_TRUE(disc_open(reader, path_to_utf8(image))) << "the damage lies past the directories";
        EXPECT_EQ(extract_disc_files(reader, temp.path() / "extract", message), between == Between::nothing);
        EXPECT_EQ(message, between == Between::nothing ? "" : damaged("SYSTEM.CNF"));
    }
}

TEST_F(ExtractDiscFiles, StopsAtTheFirstFileItCannotRead) {
    const struct {
        const char* image;
        std::string message;
        std::set<std::string> left;  // the files written before the failure
    } cases[] = {
        {"boot-first-console.iso", damaged("the boot file"), {"SYSTEM.CNF"}},
        {"boot-path.iso", damaged("the boot file"), {"SYSTEM.CNF"}},  // SUB\GAME.ELF would leave the folder
        {"boot-other-game.iso", damaged("SLUS_201.23"), {"SYSTEM.CNF"}},
        {"boot-delete-in-name.iso", damaged("SLUS_201.23\\x7f"), {"SYSTEM.CNF"}},  // shown escaped
        {"no-playmain.iso", damaged("PLAYMAIN.QVB"), {"SYSTEM.CNF", "SCUS_930.16", "CORE.QVB", "DIRECTOR.QVB"}},
        {"no-system-cnf.iso", damaged("SYSTEM.CNF"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const test::TempFolder temp("vorn-extract");
        const std::filesystem::path folder = temp.path() / "extract";
        ASSERT_TRUE(disc_open(reader, disc_fixture(c.image)));
        std::string message;
        EXPECT_FALSE(extract_disc_files(reader, folder, message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(files_in(folder), c.left);
        EXPECT_EQ(files_in(folder.parent_path()), std::set<std::string>{"extract"});
    }
}

// A folder that cannot be written is named only for a file the disc gave whole: when the image
// cannot give the file either, the image is what the player must mend first.
TEST_F(ExtractDiscFiles, NamesTheFolderItCannotWriteToOnlyForAReadableFile) {
    const test::TempFolder temp("vorn-extract");
    const std::filesystem::path& scratch = temp.path();
    const std::filesystem::path folder = scratch / "in-the-way";
    test::write_bytes(folder, "a file where the folder should be");
    // An image cut off where SYSTEM.CNF's data starts: its directory still lists the file.
    ASSERT_TRUE(disc_open(reader, disc_fixture("sample.iso")));
    DiscExtent system_cnf;
    ASSERT_TRUE(disc_find_file(reader, "SYSTEM.CNF", system_cnf));
    ASSERT_GT(system_cnf.sector, disc_root_directory(reader).sector);
    const std::string cut_off =
        test::file_bytes(disc_fixture("sample.iso")).substr(0, std::size_t{system_cnf.sector} * kDiscSectorSize);
    test::write_bytes(scratch / "cut-off.iso", cut_off);
    const struct {
        std::string image;
        std::string message;
    } cases[] = {
        {disc_fixture("sample.iso"),
         "Could not write to " + path_to_utf8(folder) + ". Check that the drive is not full or read-only."},
        {path_to_utf8(scratch / "cut-off.iso"), damaged("SYSTEM.CNF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        ASSERT_TRUE(disc_open(reader, c.image));
        std::string message;
        EXPECT_FALSE(extract_disc_files(reader, folder, message));
        EXPECT_EQ(message, c.message);
    }
}

// A CHD whose compressed data is damaged in the middle: it opens, and the extraction then fails
// at the first file the damage hits, with a message, never with a success or a crash.
TEST_F(ExtractDiscFiles, FailsOnAChdThatCannotBeDecoded) {
    const test::TempFolder temp("vorn-extract");
    const std::filesystem::path& scratch = temp.path();
    std::string chd = test::file_bytes(disc_fixture("sample-dvd.chd"));
    for (std::size_t at = chd.size() / 4; at < chd.size() * 3 / 4; at += 97) {
        chd[at] = static_cast<char>(chd[at] ^ 0x5A);
    }
    test::write_bytes(scratch / "damaged.chd", chd);
    ASSERT_TRUE(disc_open(reader, path_to_utf8(scratch / "damaged.chd")))
        << "the damage lies past the volume descriptor";
    std::string message;
    EXPECT_FALSE(extract_disc_files(reader, scratch / "extract", message));
    EXPECT_TRUE(message.starts_with("The disc image looks incomplete or damaged. Could not read ")) << message;
}

// The space asked for is what the folder grows by at its largest: the files the directory gives,
// up to the first the extraction fails on, less what a file they replace held once the new one
// is in place; a file replaced last, or a link, frees nothing before the end.
TEST_F(ExtractDiscFiles, NeedsTheSpaceOfWhatItWritesLessWhatItReplaces) {
    const test::TempFolder temp("vorn-extract");
    const auto size_on = [this](const std::string& image, const char* name) {
        DiscExtent extent;
        EXPECT_TRUE(disc_open(reader, image) && disc_find_file(reader, name, extent)) << image << ": " << name;
        return std::uint64_t{extent.size};
    };
    std::map<std::string, std::uint64_t> size;
    for (const char* name : {"SYSTEM.CNF", "SCUS_930.16", "CORE.QVB", "DIRECTOR.QVB", "PLAYMAIN.QVB"}) {
        size[name] = size_on(disc_fixture("sample.iso"), name);
    }
    const std::uint64_t all_five =
        size["SYSTEM.CNF"] + size["SCUS_930.16"] + size["CORE.QVB"] + size["DIRECTOR.QVB"] + size["PLAYMAIN.QVB"];
    const std::uint64_t old_size = 10'000;
    ASSERT_GT(all_five - old_size, size["SYSTEM.CNF"]);
    constexpr std::uint32_t kClaim = 0xFFFFF800;  // 4 GiB less a sector
    test::write_bytes(
        temp.path() / "lying.iso",
        test::with_root_file_extent(test::file_bytes(disc_fixture("sample.iso")), "CORE.QVB;1", 400'000, kClaim));
    const struct {
        const char* what;
        std::string image;
        const char* old_file;  // in the folder beforehand, of old_size bytes
        bool old_file_is_link;
        std::uint64_t needed;
    } cases[] = {
        {"an empty folder", disc_fixture("sample.iso"), nullptr, false, all_five},
        {"an older SYSTEM.CNF", disc_fixture("sample.iso"), "SYSTEM.CNF", false, all_five - old_size},
        {"an older PLAYMAIN.QVB", disc_fixture("sample.iso"), "PLAYMAIN.QVB", false, all_five},
        {"a link named SYSTEM.CNF", disc_fixture("sample.iso"), "SYSTEM.CNF", true, all_five},
        {"a directory that lies", path_to_utf8(temp.path() / "lying.iso"), nullptr, false,
         all_five - size["CORE.QVB"] + kClaim},
        {"no PLAYMAIN.QVB", disc_fixture("no-playmain.iso"), nullptr, false, all_five - size["PLAYMAIN.QVB"]},
        {"no SYSTEM.CNF", disc_fixture("no-system-cnf.iso"), nullptr, false, 0},
        {"another boot file", disc_fixture("boot-path.iso"), nullptr, false,
         size_on(disc_fixture("boot-path.iso"), "SYSTEM.CNF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path folder = temp.path() / c.what;
        std::filesystem::create_directories(folder);
        if (c.old_file != nullptr && !c.old_file_is_link) {
            test::write_bytes(folder / c.old_file, std::string(old_size, 'o'));
        } else if (c.old_file != nullptr) {
            test::write_bytes(temp.path() / "elsewhere", std::string(old_size, 'o'));
            std::error_code error;
            std::filesystem::create_symlink(temp.path() / "elsewhere", folder / c.old_file, error);
            if (error) {
                continue;  // no links here (Wine without the right to make them)
            }
        }
        ASSERT_TRUE(disc_open(reader, c.image));
        EXPECT_EQ(extraction_space_needed(reader, folder), c.needed);
    }
}

// A gzip'd image damaged beyond what opening it reads: it opens, and the extraction fails at the
// first file it cannot read whole, SYSTEM.CNF, the last on the disc. A member's trailer is checked
// before any of the data that ends the member is given out.
TEST_F(ExtractDiscFiles, FailsOnAGzipdImageThatIsDamaged) {
    const test::TempFolder temp("vorn-extract");
    const std::filesystem::path& scratch = temp.path();
    const std::string gzip = test::file_bytes(disc_fixture("long-sample.iso.gz"));
    const std::size_t size = gzip.size();
    const auto flipped = [&gzip](std::size_t from, std::size_t to, std::size_t step) {
        std::string bytes = gzip;
        for (std::size_t at = from; at < to; at += step) {
            bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        }
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"bad-crc.iso.gz", flipped(size - 8, size - 7, 1)},
        {"bad-length.iso.gz", flipped(size - 1, size, 1)},
        {"cut-short.iso.gz", gzip.substr(0, size * 3 / 4)},
        {"garbled.iso.gz", flipped(size / 2, size / 2 + 64, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_bytes(scratch / c.name, c.bytes);
        ASSERT_TRUE(disc_open(reader, path_to_utf8(scratch / c.name))) << "the damage lies past the directories";
        std::string message;
        EXPECT_FALSE(extract_disc_files(reader, scratch / "extract", message));
        EXPECT_EQ(message, damaged("SYSTEM.CNF"));
    }
}

// CSO and ZSO images that open but whose blocks cannot all be had: each extraction stops at the
// first file the damage reaches, with the damaged-image message.
TEST_F(ExtractDiscFiles, FailsOnACompressedIsoThatCannotBeDecoded) {
    const test::TempFolder temp("vorn-extract");
    const std::filesystem::path& scratch = temp.path();
    ASSERT_TRUE(disc_open(reader, disc_fixture("sample.iso")));
    DiscExtent system_cnf;
    ASSERT_TRUE(disc_find_file(reader, "SYSTEM.CNF", system_cnf));
    const std::uint32_t block = system_cnf.sector;  // maxcso's 2048-byte blocks for a small disc
    const auto entry_at = [](std::uint32_t b) { return 24 + std::size_t{b} * 4; };
    const auto offset_of = [&](const std::string& image, std::uint32_t b) {
        std::uint32_t entry = 0;
        std::memcpy(&entry, image.data() + entry_at(b), 4);  // little-endian like the machines here
        return entry & 0x7FFFFFFFu;
    };
    const auto with_entry = [&](std::string image, std::uint32_t b, std::uint32_t value) {
        std::memcpy(image.data() + entry_at(b), &value, 4);
        return image;
    };
    const auto with_garbage_in = [&](std::string image, std::uint32_t b) {
        const std::uint32_t start = offset_of(image, b);
        std::fill(image.begin() + start, image.begin() + offset_of(image, b + 1), '\xFF');
        return image;
    };
    // The block replaced by a well-formed stream of the given number of bytes, the next entry
    // moved to its end.
    const auto with_block_of = [&](std::string image, std::uint32_t b, bool lz4, std::size_t bytes) {
        const std::string data(bytes, 'x');
        std::string stream(2048, '\0');
        std::size_t length = 0;
        if (lz4) {
            length = static_cast<std::size_t>(
                LZ4_compress_default(data.data(), stream.data(), static_cast<int>(data.size()), 2048));
        } else {
            z_stream z{};
            deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            z.avail_in = static_cast<uInt>(data.size());
            z.next_out = reinterpret_cast<Bytef*>(stream.data());
            z.avail_out = static_cast<uInt>(stream.size());
            deflate(&z, Z_FINISH);
            length = z.total_out;
            deflateEnd(&z);
        }
        const std::uint32_t start = offset_of(image, b);
        image.replace(start, length, stream.substr(0, length));
        std::uint32_t next = 0;
        std::memcpy(&next, image.data() + entry_at(b + 1), 4);
        return with_entry(image, b + 1, (next & 0x80000000u) | static_cast<std::uint32_t>(start + length));
    };
    for (const char* name : {"sample.cso", "sample-v2.cso", "sample.zso"}) {
        const std::string image = test::file_bytes(disc_fixture(name));
        const bool lz4_blocks = std::string_view(name) != "sample.cso";  // maxcso chose LZ4 for every v2 block
        const std::string extension = std::filesystem::path(name).extension().string();
        const struct {
            const char* what;
            std::string bytes;
        } cases[] = {
            {"cut short", image.substr(0, offset_of(image, block) + 1)},
            {"an entry past the end", with_entry(image, block + 1, 0x7FFFFFF0u)},
            {"an entry pointing backwards", with_entry(image, block, offset_of(image, block + 1) + 1)},
            {"a block that does not decompress", with_garbage_in(image, block)},
            {"a block that decompresses short", with_block_of(image, block, lz4_blocks, 1000)},
            {"a block that decompresses long", with_block_of(image, block, lz4_blocks, 6149)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            const std::filesystem::path path = scratch / ("damaged" + extension);
            test::write_bytes(path, c.bytes);
            for (const bool workers : {false, true}) {
                DiscReaderSettings settings = disc_reader_settings_of_this_process();
                settings.read_ahead = workers;
                DiscReader reader_of_round(settings);
                ASSERT_TRUE(disc_open(reader_of_round, path_to_utf8(path)))
                    << "the damage lies past the volume descriptor";
                std::string message;
                EXPECT_FALSE(extract_disc_files(reader_of_round, scratch / "extract", message));
                EXPECT_EQ(message, damaged("SYSTEM.CNF"));
            }
        }
    }
}

}  // namespace
}  // namespace vorn
