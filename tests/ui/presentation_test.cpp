// The presentation chosen at start, and what each kind does with the operations the launcher
// calls; the terminal's own kind is tested beside the terminal presentation's parts.
#include "ui/presentation.h"

#include "fake_native_ui.h"
#include "ui/native_presentation.h"
#include "ui/progress_state.h"

#include <gtest/gtest.h>

#include <optional>

namespace vorn {
namespace {

using test::FakeNativeUi;

TEST(ChoosePresentation, SuppressionThenWindowsThenTheTerminal) {
    // One row per combination of inputs. Suppression wins over both displays, native windows win
    // over the terminal, and with neither display the result is none.
    struct Case {
        Windows windows;
        SystemDisplays displays;
        PresentationKind kind;
    };
    const Case cases[] = {
        {Windows::suppressed, {.native_windows = true, .terminal_on_stderr = true}, PresentationKind::none},
        {Windows::suppressed, {.native_windows = false, .terminal_on_stderr = true}, PresentationKind::none},
        {Windows::allowed, {.native_windows = true, .terminal_on_stderr = true}, PresentationKind::native_windows},
        {Windows::allowed, {.native_windows = true, .terminal_on_stderr = false}, PresentationKind::native_windows},
        {Windows::allowed, {.native_windows = false, .terminal_on_stderr = true}, PresentationKind::terminal},
        {Windows::allowed, {.native_windows = false, .terminal_on_stderr = false}, PresentationKind::none},
    };
    for (const Case& c : cases) {
        // The inputs are streamed into the failure message, since the line number is the same for
        // each row.
        EXPECT_EQ(choose_presentation(c.windows, c.displays), c.kind)
            << (c.windows == Windows::suppressed) << c.displays.native_windows << c.displays.terminal_on_stderr;
    }
}

// Without anything to show a question on, its text reaches standard error once; report_error's
// dialog adds nothing to the line report_error has written.
TEST(NoPresentation, QuestionTextsGoToStandardErrorOnce) {
    // Each question returns its fallback. A heading and its text share one "VORN-Cairn2: " prefix,
    // with a line break between them, so two questions make three lines.
    const std::unique_ptr<Presentation> none = Presentation::create_none();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(none->ask_choice("The disc image could not be read", "Choose another.", {"OK", "Quit"}, 1), 1);
    EXPECT_EQ(none->ask_choice(std::nullopt, "Disc image not found.", {"Search again", "Quit"}, 1), 1);
    // An empty question has nothing to tell, so it writes no line, not even the prefix; its
    // fallback 3 still comes back.
    EXPECT_EQ(none->ask_choice(std::nullopt, "", {}, 3), 3);
    none->show_error_dialog("An error");
    EXPECT_EQ(none->choose_disc_image("/"), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "VORN-Cairn2: The disc image could not be read\nChoose another.\nVORN-Cairn2: Disc image not found.\n");
}

// Runs the native presentation over a fake that it owns, while the tests keep a plain pointer to
// look inside.
class NativePresentationTest : public ::testing::Test {
protected:
    NativePresentationTest() {
        auto owned = std::make_unique<FakeNativeUi>();
        // The pointer is taken before the move, after which owned is null. It stays valid as long
        // as presentation lives.
        ui = owned.get();
        presentation = std::make_unique<NativePresentation>(std::move(owned));
        // The progress state is shared by the whole process, so each test starts by clearing what
        // an earlier one left in it.
        progress_state() = ProgressState{};
    }

    FakeNativeUi* ui;
    std::unique_ptr<NativePresentation> presentation;
};

TEST_F(NativePresentationTest, OneWindowUntilClosedAndTheErrorDialogOverIt) {
    presentation->open_progress_window(WindowWording::preparing);
    // Opening again while a window is open creates no second one, and the title on the window
    // stays that of the first call.
    presentation->open_progress_window(WindowWording::updating);
    EXPECT_EQ(ui->windows_created, 1);
    ASSERT_NE(presentation->progress_window().native, nullptr);
    EXPECT_EQ(ui->window.texts[0], "Preparing the game (first time only)");  // shown when it opened

    presentation->show_error_dialog("The disc image could not be read.");
    ASSERT_EQ(ui->task_dialogs.size(), 1u);
    // The open progress window is the owner, so the error appears over it rather than over a
    // hidden window.
    EXPECT_EQ(ui->task_dialogs[0].owner, presentation->progress_window().native->handle());
    EXPECT_EQ(ui->task_dialogs[0].instruction, "");
    EXPECT_EQ(ui->task_dialogs[0].text, "The disc image could not be read.");
    EXPECT_EQ(ui->task_dialogs[0].buttons, std::vector<std::string>{"Quit"});

    // Counted before closing, so that the checks below see just the pumps made by closing. The
    // first close adds one; the second finds no window and adds none.
    const int pumps = ui->pumps;
    presentation->close_progress_window();
    EXPECT_TRUE(ui->window.destroyed);
    EXPECT_EQ(presentation->progress_window().native, nullptr);
    EXPECT_EQ(ui->pumps, pumps + 1);  // the messages of the destroyed window are handled
    presentation->close_progress_window();
    EXPECT_EQ(ui->pumps, pumps + 1);

    // After a close the presentation can be used again: this call creates a second window instead
    // of returning early.
    presentation->open_progress_window(WindowWording::preparing);
    EXPECT_EQ(ui->windows_created, 2);
}

}  // namespace
}  // namespace vorn
