// The hostile images of make_hostile_images.js: each is refused by the disc check, for what it
// claims, without reading what it claims.
#include "disc/disc_fixture.h"
#include "disc/disc_identification.h"
#include "disc/disc_reader.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(HostileImages, AreRefusedByTheDiscCheck) {
    DiscReader reader(disc_reader_settings_of_this_process());
    const struct {
        const char* image;
        bool opens;             // carries an ISO 9660 volume the reader accepts
        const char* boot_file;  // what the check reads of it
    } cases[] = {
        {"system-cnf-4gib.iso", true, ""},  // SYSTEM.CNF above 64 KiB is not read
        {"system-cnf-4gib.chd", true, ""},
        {"root-4gib.iso", true, ""},  // nor a root directory above 4 MiB
        {"root-4gib.chd", true, ""},
        {"larger-than-a-disc.chd", false, ""},
        {"many-small-hunks.chd", false, ""},
        {"most-hunks.chd", true, "SLUS_201.23"},  // the largest map accepted: another game
        {"cyclic-metadata.chd", true, "SLUS_201.23"},
        {"hunks-16mib.chd", true, "SLUS_201.23"},  // the largest hunks taken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const std::string path = test::disc_fixture(std::string("hostile/") + c.image);
        EXPECT_EQ(disc_open(reader, path), c.opens);
        EXPECT_EQ(disc_boot_file_name(reader), c.boot_file);
        EXPECT_FALSE(disc_is_supported(reader, path));
    }
    disc_close(reader);
}

}  // namespace
}  // namespace vorn
