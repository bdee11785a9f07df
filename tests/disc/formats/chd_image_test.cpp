#include "disc/formats/chd_image.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Each fixture CHD of disc_reader_test.cpp proves one of these against chdman's real layout;
// this table pins the parsing of the metadata text itself.
TEST(CdUserDataOffset, FollowsTheTracksOwnType) {
    const struct {
        const char* metadata;
        std::uint32_t offset;
    } cases[] = {
        {"TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:100", 0},
        {"TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:100", 16},
        {"TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:100", 24},
        {"TRACK:1 TYPE:MODE2_FORM1 SUBTYPE:NONE FRAMES:100", 0},
        {"TRACK:1 TYPE:MODE2 SUBTYPE:NONE FRAMES:100 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0", 8},
        {"TRACK:1 TYPE:MODE2_FORM_MIX SUBTYPE:NONE FRAMES:100 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0", 8},
        {"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:100", 0},
        // The pregap's type is not the track's.
        {"TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:100 PREGAP:0 PGTYPE:MODE2_RAW PGSUB:NONE POSTGAP:0", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cd_user_data_offset(c.metadata), c.offset) << c.metadata;
    }
}

}  // namespace
}  // namespace vorn
