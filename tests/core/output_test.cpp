#include "core/output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vorn {
namespace {

class OutputChannels : public testing::Test {
protected:
    void TearDown() override {
        set_error_dialog(nullptr);
        set_console_overlay({});
    }
};

std::string g_dialog_text;
int g_dialog_calls = 0;
void record_dialog(const std::string& message) {
    g_dialog_text = message;
    ++g_dialog_calls;
}

TEST_F(OutputChannels, LogLineWritesOnlyWhenTheLogIsOn) {
    testing::internal::CaptureStderr();
    log_line("[main] disc found: %s\n", "x.iso");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const OutputSwitchesOn log_on({.log_enabled = true});
    testing::internal::CaptureStderr();
    log_line("[main] disc search: %d entries checked, %zu candidate images\n", 12, std::size_t{3});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[main] disc search: 12 entries checked, 3 candidate images\n");
}

TEST_F(OutputChannels, LogOutputLineKeepsTheChildsBytesAndAddsTheLineFeed) {
    const std::string line("50% \0done\r", 11);
    testing::internal::CaptureStderr();
    log_output_line(line);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const OutputSwitchesOn log_on({.log_enabled = true});
    testing::internal::CaptureStderr();
    log_output_line(line);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "\n");
}

TEST_F(OutputChannels, NotesGoToStandardErrorAndResultsToStandardOutput) {
    const OutputSwitchesOn suppressed({.windows_suppressed = true});  // whatever it is, notes and results are written
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    write_note("starting C:\\Games\\VORN-Cairn2.exe");
    write_result_line("ready: %s\n", "C:\\cache\\game.exe");
    write_result_line("%s\n", "100%");
    write_result_line(std::string("[    3s] Linking 5%\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VORN-Cairn2: starting C:\\Games\\VORN-Cairn2.exe\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ready: C:\\cache\\game.exe\n100%\n[    3s] Linking 5%\n");
}

TEST_F(OutputChannels, ReportErrorWritesOneLineAndShowsNoDialogWhenWindowsAreSuppressed) {
    set_error_dialog(&record_dialog);
    g_dialog_calls = 0;
    const OutputSwitchesOn suppressed({.windows_suppressed = true});
    testing::internal::CaptureStderr();
    report_error("first line\n\nsecond line");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VORN-Cairn2: first line\n\nsecond line\n");
    EXPECT_EQ(g_dialog_calls, 0);
}

TEST_F(OutputChannels, ReportErrorShowsTheMessageInTheDialogOtherwise) {
    set_error_dialog(&record_dialog);
    g_dialog_calls = 0;
    testing::internal::CaptureStderr();
    report_error("The disc could not be read.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VORN-Cairn2: The disc could not be read.\n");
    EXPECT_EQ(g_dialog_calls, 1);
    EXPECT_EQ(g_dialog_text, "The disc could not be read.");
}

// A run's switches end with it, and give back the ones in force before it.
TEST_F(OutputChannels, SwitchesLastAsLongAsTheirScope) {
    const auto logged = [] {
        testing::internal::CaptureStderr();
        log_line("[main] checked\n");
        return testing::internal::GetCapturedStderr() == "[main] checked\n";
    };
    {
        const OutputSwitchesOn outer({.log_enabled = true});
        {
            const OutputSwitchesOn inner({.log_enabled = false});
            EXPECT_FALSE(logged());
        }
        EXPECT_TRUE(logged());
    }
    EXPECT_FALSE(logged());
}

// An overlay that marks on standard error where it was taken away and put back.
void mark_taken_away() { std::fputs("<away>", stderr); }
void mark_put_back() { std::fputs("<back>", stderr); }

TEST_F(OutputChannels, EveryLineIsWrittenWithTheOverlayTakenAway) {
    set_console_overlay({mark_taken_away, mark_put_back});
    {
        const OutputSwitchesOn log_on({.log_enabled = true, .windows_suppressed = true});
        testing::internal::CaptureStderr();
        log_line("[main] disc found: %s\n", "x.iso");
        report_error("No disc.");
        write_console_lines(stderr, "two\nlines\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "<away>[main] disc found: x.iso\n<back><away>VORN-Cairn2: No disc.\n<back><away>two\nlines\n<back>");
    }

    // The log is off again: a log line not written moves nothing.
    testing::internal::CaptureStderr();
    log_line("[main] disc found: %s\n", "x.iso");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    set_console_overlay({});
    testing::internal::CaptureStderr();
    write_console_lines(stderr, "plain\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "plain\n");
}

}  // namespace
}  // namespace vorn
