#include "platform/text.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(TextConversion, RoundTripsAPathOutsideTheBasicMultilingualPlane) {
    // "C:\Spiele\" + U+1F3AE (video game) + "\Ärger" + U+20000 (a CJK ideograph) + ".iso"
    const std::string utf8 = "C:\\Spiele\\\xF0\x9F\x8E\xAE\\\xC3\x84rger\xF0\xA0\x80\x80.iso";
    const std::u16string utf16 = utf8_to_utf16(utf8);
    EXPECT_EQ(utf16, u"C:\\Spiele\\\U0001F3AE\\\u00C4rger\U00020000.iso");
    EXPECT_EQ(utf16_to_utf8(utf16), utf8);
    EXPECT_EQ(path_to_utf8(path_from_utf8(utf8)), utf8);
}

TEST(TextConversion, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::u16string lone_high = {u'a', char16_t(0xD83C), u'b'};
    const std::u16string lone_low = {char16_t(0xDF8E), u'c'};
    EXPECT_EQ(utf16_to_utf8(lone_high),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf16_to_utf8(lone_low),
              "\xEF\xBF\xBD"
              "c");
}

TEST(TextConversion, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(utf8_to_utf16("a\xFF"
                            "b"),
              u"a\uFFFDb");
    EXPECT_EQ(utf8_to_utf16("x\xC3"), u"x\uFFFD");  // truncated sequence at the end
}

TEST(TextConversion, EmptyTextStaysEmpty) {
    EXPECT_EQ(utf8_to_utf16(""), u"");
    EXPECT_EQ(utf16_to_utf8(u""), "");
}

}  // namespace
}  // namespace vorn
