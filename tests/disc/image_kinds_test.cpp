#include "disc/image_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace vorn {
namespace {

// Every extension is written in lower case with its '.', and names exactly one kind, found
// whatever its letter case; each kind has one row.
TEST(ImageKinds, EachExtensionNamesOneKind) {
    std::set<std::string> extensions;
    std::set<ImageKind> kinds;
    for (const ImageKindRow& row : image_kinds()) {
        EXPECT_TRUE(kinds.insert(row.kind).second) << "one row per kind";
        EXPECT_EQ(&image_kind_row(row.kind), &row);
        for (const std::string_view extension : row.extensions) {
            if (extension.empty()) {
                continue;
            }
            SCOPED_TRACE(std::string(extension));
            EXPECT_TRUE(extension.size() > 1 && extension[0] == '.');
            EXPECT_TRUE(std::none_of(extension.begin(), extension.end(), [](char c) { return std::isupper(c) != 0; }));
            EXPECT_TRUE(extensions.insert(std::string(extension)).second) << "named by one kind only";
            std::string upper(extension);
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](char c) { return static_cast<char>(std::toupper(c)); });
            EXPECT_EQ(image_kind_of_extension(upper), &row);
        }
    }
    EXPECT_EQ(image_kind_of_extension(".zip"), nullptr);
    EXPECT_EQ(image_kind_of_extension(""), nullptr);
}

}  // namespace
}  // namespace vorn
