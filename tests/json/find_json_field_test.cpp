#include "json/find_json_field.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

struct FieldCase {
    std::string text;
    std::string name;
    std::string value;
};

TEST(FindJsonField, TakesTheFirstOccurrenceAndDecodesLoosely) {
    const std::string line = R"({"ev":"step","label":"Reading \"disc\"\nnow","step":3})";
    const FieldCase cases[] = {
        {line, "ev", "step"},
        {line, "label", "Reading \"disc\"\nnow"},
        // The first "step" is ev's value; the first ':' after it belongs to label.
        {line, "step", "Reading \"disc\"\nnow"},
        {R"({"ev":"step","step":3,"label":"x"})", "step", "3"},
        {R"({"frac":0.25})", "frac", "0.25"},
        {R"({"frac": 0.25 ,)", "frac", "0.25 "},
        {R"({"frac": 0.5 })", "frac", "0.5 "},
        {R"({"other":1})", "frac", ""},
        {R"({"frac")", "frac", ""},
        {"{\"frac\": \t\r\n", "frac", ""},
        {R"({"msg":"open)", "msg", "open"},
        {R"({"msg":"a\tb\u00e9\\c\/d"})", "msg", "atbu00e9\\c/d"},
        {R"({"msg":"ends in \)", "msg", "ends in \\"},
        {R"({"key" : "spaced" })", "key", "spaced"},
        {R"({"key":"", "x":1})", "key", ""},
        {R"({"nested":{"a":1,"b":2}})", "nested", R"({"a":1)"},
        {"{\"bare\":true\r\n}", "bare", "true"},
        {"{\"high\":\"\xC3\xA9\xFF\"}", "high", "\xC3\xA9\xFF"},
        {R"({"buildKey""x":"y"})", "buildKey", "y"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(find_json_field(c.text, c.name), c.value) << c.text << " / " << c.name;
    }
}

}  // namespace
}  // namespace vorn
