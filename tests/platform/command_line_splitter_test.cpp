// The quoting and the flattened command lines checked against the system's own splitter, CommandLineToArgvW (Windows
// builds only).
#include "platform/processes.h"
#include "platform/text.h"
#include "platform/win/support.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace {

std::vector<std::u16string> split_by_system(const std::u16string& command_line) {
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(command_line.c_str()), &count);
    if (split == nullptr) {
        return {};
    }
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> owner(split, &LocalFree);
    std::vector<std::u16string> arguments;
    for (int i = 1; i < count; ++i) {  // element 0 is the program, split by its own rule
        const std::wstring argument = split[i];
        arguments.emplace_back(argument.begin(), argument.end());
    }
    return arguments;
}

std::u16string command_line_of(const std::vector<std::u16string>& arguments) {
    std::u16string command_line = u"program.exe";
    for (const std::u16string& argument : arguments) {
        command_line += u' ';
        command_line += quote_argument(argument);
    }
    return command_line;
}

TEST(QuoteArgumentSplitter, TheSplitterGivesBackEveryHardCase) {
    const std::vector<std::u16string> cases = {
        u"",           u" ",         u"two words",    u"\"",          u"\"\"",          u"say \"hi\"",
        u"\\",         u"\\\\",      u"\\\\\\",       u"a\\\"b",      u"a\\\\\"b",      u"end\\",
        u"end\\\\",    u"C:\\a b\\", u"\\\\srv\\s\\", u"tab\there",   u"\u00e9t\u00e9", u"\U0001F3AE \\\"",
        u"--data-dir", u"\"\\\"",    u" \\ \" ",      u"a\"\"b\"\"c", u"\\\"\\\"\\",
    };
    for (const std::u16string& text : cases) {
        EXPECT_EQ(split_by_system(command_line_of({text})), std::vector<std::u16string>{text});
    }
    EXPECT_EQ(split_by_system(command_line_of(cases)), cases);
}

TEST(QuoteArgumentSplitter, TheSplitterGivesBackRandomTexts) {
    // Mostly the characters the splitter treats specially, with a few arbitrary code units.
    const std::u16string special = u" \t\"\\a\u00e9";
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> length(0, 16);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(special.size()));
    std::uniform_int_distribution<int> any_unit(1, 0xFFFF);
    for (int batch = 0; batch < 40; ++batch) {
        std::vector<std::u16string> texts(100);
        for (std::u16string& text : texts) {
            for (int n = length(random); n > 0; --n) {
                const int choice = pick(random);
                text += choice < static_cast<int>(special.size()) ? special[choice]
                                                                  : static_cast<char16_t>(any_unit(random));
            }
        }
        ASSERT_EQ(split_by_system(command_line_of(texts)), texts) << "batch " << batch;
    }
}

TEST(FlattenWindowsCommandLine, TheSplitterGivesBackEveryArgument) {
    const ProcessCommand command{
        path_from_utf8("C:\\Program Files\\g\xC3\xA4me.exe"),
        {CommandArgument::bare("--data-dir"), "D:\\My data\\", "", "a \"b\" \\", "\xF0\x9F\x8E\xAE"},
        {}};
    std::vector<std::u16string> expected;
    for (const CommandArgument& argument : command.arguments) {
        expected.push_back(utf8_to_utf16(argument.text));
    }
    EXPECT_EQ(split_by_system(utf8_to_utf16(flatten_windows_command_line(command))), expected);
}

}  // namespace
}  // namespace vorn
