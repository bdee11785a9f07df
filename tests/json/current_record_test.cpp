#include "json/current_record.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vorn {
namespace {

bool parses(const std::string& text, CurrentBuildRecord& record) {
    record = CurrentBuildRecord{};
    record.text = text;
    return parse_current_record(record);
}

TEST(CurrentRecord, ReadsTheRecordOfABuild) {
    CurrentBuildRecord record;
    const std::string text = R"({"buildKey":"k","exe":"builds/a/game.exe","exeBytes":123})";
    ASSERT_TRUE(parses(text, record));
    EXPECT_EQ(record.build_key, "k");
    EXPECT_EQ(record.exe, "builds/a/game.exe");
    EXPECT_EQ(record.exe_bytes, "123");
    EXPECT_EQ(record.exe_bytes_offset, text.find("123"));
    EXPECT_EQ(record.previous, "");
}

TEST(CurrentRecord, KeepsStringsRawAndTakesTheLastDuplicate) {
    CurrentBuildRecord record;
    const std::string text =
        " \t\r\n{ \"exe\" : \"a\\/b\" ,\n\"buildKey\":\"one\",\"exeBytes\":5,\"previous\":null,\"extra\":\"x\","
        "\"more\":null,\"b\\u0075ildKey\":\"escaped\",\"buildKey\":\"two\",\"exeBytes\" :\t0 } \r\n";
    ASSERT_TRUE(parses(text, record));
    EXPECT_EQ(record.exe, "a\\/b");
    EXPECT_EQ(record.build_key, "two");
    EXPECT_EQ(record.exe_bytes, "0");
    EXPECT_EQ(record.exe_bytes_offset, text.rfind('0'));
    EXPECT_EQ(record.previous, "");
}

TEST(CurrentRecord, AcceptsEscapesWithoutLookingAtWhatTheyEncode) {
    CurrentBuildRecord record;
    ASSERT_TRUE(parses(R"({"buildKey":"\"\\\/\b\f\n\r\t\u0000\uD800\uDfFf","exeBytes":1})", record));
    EXPECT_EQ(record.build_key, R"(\"\\\/\b\f\n\r\t\u0000\uD800\uDfFf)");
}

TEST(CurrentRecord, RejectsEveryDeviationFromTheAcceptedShape) {
    const std::string tail = R"("exeBytes":1})";
    const std::string head = R"({"buildKey":"k",)";
    const std::string rejected[] = {
        "",
        "   ",
        "{}",
        "\xEF\xBB\xBF" + head + tail,         // byte-order mark
        head + tail + "x",                    // a byte after the object
        head + tail + "\f",                   // form feed is no blank
        head + tail + "}",                    // a second brace
        head + R"("exeBytes":00})",           // leading zero
        head + R"("exeBytes":-0})",           // sign
        head + R"("exeBytes":01})",           //
        head + R"("exeBytes":1.5})",          // fraction
        head + R"("exeBytes":1e3})",          // exponent
        head + R"("exeBytes":"1"})",          // quoted digits
        head + R"("exeBytes":null})",         //
        R"({"buildKey":"k"})",                // exeBytes missing
        R"({"buildKey":null,"exeBytes":1})",  // empty key
        R"({"buildKey":"","exeBytes":1})",    //
        head + R"("extra":2,)" + tail,        // any other value than a string or null
        head + R"("extra":true,)" + tail,     //
        head + R"("extra":{},)" + tail,       //
        head + R"("extra":[],)" + tail,       //
        head + R"("exe":nul,)" + tail,        //
        head + R"("exe":"a\qb",)" + tail,     // unknown escape
        head + R"("exe":"a\u12G4",)" + tail,  // short hex
        head + R"("exe":"a\u12)",             // escape cut off by the end
        head + "\"exe\":\"a\tb\"," + tail,    // raw TAB
        head + "\"exe\":\"a\nb\"," + tail,    // raw LF
        head + R"("exe":"open)",              // unterminated string
        head + R"("exe":"x\)",                // backslash at the end
        head + R"("exeBytes":1,})",           // trailing comma
        R"({buildKey:"k",)" + tail,           // unquoted key
        head + R"("exe" "x",)" + tail,        // missing colon
        head + R"("exeBytes":1 "x":"y"})",    // missing comma
        head + R"("exeBytes":1)",             // missing closing brace
        R"(["buildKey","k"])",                // not an object
    };
    for (const std::string& text : rejected) {
        CurrentBuildRecord record;
        EXPECT_FALSE(parses(text, record)) << text;
    }
    CurrentBuildRecord record;
    EXPECT_FALSE(parses(head + tail + std::string(1, '\0'), record)) << "a NUL after the object";
}

TEST(CurrentRecord, ZeroingExeBytesKeepsEveryOtherByteAndStillReads) {
    CurrentBuildRecord record;
    ASSERT_TRUE(parses(R"({"exeBytes": 4096, "buildKey":"k"})", record));
    const std::string zeroed = zero_exe_bytes(record);
    EXPECT_EQ(zeroed, R"({"exeBytes": 0, "buildKey":"k"})");
    ASSERT_TRUE(parses(zeroed, record));
    EXPECT_EQ(record.exe_bytes, "0");
}

TEST(CurrentRecord, ReadsCurrentJsonOfTheGameCacheFolder) {
    const test::TempFolder cache;
    CurrentBuildRecord record;
    EXPECT_FALSE(read_current_record(cache.path(), record));
    const std::string text = R"({"buildKey":"k","exeBytes":7,"previous":"builds/old"})";
    std::ofstream(cache.path() / "current.json", std::ios::binary) << text;
    CurrentBuildRecord fresh;
    ASSERT_TRUE(read_current_record(cache.path(), fresh));
    EXPECT_EQ(fresh.text, text);
    EXPECT_EQ(fresh.previous, "builds/old");
}

// A record is a few hundred bytes; one padded past 1 MiB is none a builder wrote. It is not read,
// so no build is ready, and it stays as it is.
TEST(CurrentRecord, ReadsNoRecordLongerThanOneMebibyte) {
    const test::TempFolder cache;
    const std::string text = R"({"buildKey":"k","exeBytes":7})";
    for (const std::size_t size : {std::size_t{1} << 20, (std::size_t{1} << 20) + 1}) {
        SCOPED_TRACE(size);
        std::ofstream(cache.path() / "current.json", std::ios::binary) << text << std::string(size - text.size(), ' ');
        CurrentBuildRecord record;
        EXPECT_EQ(read_current_record(cache.path(), record), size == std::size_t{1} << 20);
        EXPECT_EQ(std::filesystem::file_size(cache.path() / "current.json"), size);
    }
}

}  // namespace
}  // namespace vorn
