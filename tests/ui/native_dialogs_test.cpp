/*
 * Checks how a question reaches the player through native dialogs, with FakeNativeUi recording
 * each request and handing back a preset answer. A test sets the fake's answer or text measurement
 * first, then asks, then reads what was recorded. The measured size of the text decides between a
 * task dialog and a details dialog, and a message box takes over when the chosen dialog reports
 * failure. The last tests cover the disc image picker: its filters and the folder it starts in.
 */
#include "ui/native_dialogs.h"

#include "fake_native_ui.h"
#include "platform/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace vorn {
namespace {

using test::FakeNativeUi;

class NativeDialogs : public ::testing::Test {
protected:
    // Puts the question through the fixture's own ui and window, so a test that has opened the
    // window gets it as the owner without passing it along.
    int ask(const std::optional<std::string>& heading, const std::string& text, const std::vector<std::string>& buttons,
            int fallback) {
        return ask_choice_natively(ui, window, heading, text, buttons, fallback);
    }

    FakeNativeUi ui;
    ProgressWindow window;  // closed unless a test opens it
};

TEST_F(NativeDialogs, ShortTextShowsATaskDialogOverAHiddenOwner) {
    // Button ids start at 100, so 101 is the button at index 1, "Browse...". The fallback is 2,
    // which shows that the result comes from the answer.
    ui.task_answer = 101;
    EXPECT_EQ(ask(std::nullopt, "Disc not found.", {"Search again", "Browse...", "Quit"}, 2), 1);
    ASSERT_EQ(ui.task_dialogs.size(), 1u);
    const TaskDialogRequest& request = ui.task_dialogs[0];
    EXPECT_EQ(request.instruction, "");  // no heading
    EXPECT_EQ(request.text, "Disc not found.");
    EXPECT_EQ(request.buttons, (std::vector<std::string>{"Search again", "Browse...", "Quit"}));
    EXPECT_EQ(request.width_units, 300);  // 600 px at 8 px per 4 units
    // The owner is a hidden window at the centre of the work area, destroyed afterwards.
    ASSERT_EQ(ui.hidden_owners_created.size(), 1u);
    EXPECT_EQ(ui.hidden_owners_created[0], (std::pair<int, int>{683, 364}));
    // The fake uses the address of this vector as the handle of its hidden owner, so owners are
    // compared by address here and below.
    EXPECT_EQ(request.owner, &ui.hidden_owners_created);
    EXPECT_EQ(ui.destroyed, (std::vector<WindowRef>{&ui.hidden_owners_created}));
    EXPECT_TRUE(ui.details_dialogs.empty());
    EXPECT_TRUE(ui.message_boxes.empty());
}

TEST_F(NativeDialogs, AHeadingIsTheInstructionOrTheDetailsCaption) {
    ask("Something went wrong", "text", {"OK"}, 0);
    ASSERT_EQ(ui.task_dialogs.size(), 1u);
    EXPECT_EQ(ui.task_dialogs[0].instruction, "Something went wrong");

    // The task dialog recorded above stays in its list. The new height sends the second question
    // to the other dialog, where the heading becomes the caption.
    ui.measured_text = {500, 5000};
    ask("Something went wrong", "a long text", {"OK"}, 0);
    ASSERT_EQ(ui.details_dialogs.size(), 1u);
    EXPECT_EQ(ui.details_dialogs[0].caption, "Something went wrong");
}

TEST_F(NativeDialogs, DismissalAndFailureGiveTheDefault) {
    ui.task_answer = 2;  // Esc or the close box
    EXPECT_EQ(ask(std::nullopt, "text", {"Play the previous version", "Quit"}, 1), 1);
    EXPECT_TRUE(ui.message_boxes.empty());

    // A dialog that fails answers -1, while a dismissed one answers 2. Both give the fallback, but
    // the failure must still get the message across, over the same hidden owner.
    ui.task_answer = -1;  // the task dialog could not be shown: a message box instead
    EXPECT_EQ(ask(std::nullopt, "the message", {"Play the previous version", "Quit"}, 1), 1);
    ASSERT_EQ(ui.message_boxes.size(), 1u);
    EXPECT_EQ(ui.message_boxes[0].second, "the message");
    EXPECT_EQ(ui.message_boxes[0].first, &ui.hidden_owners_created);
}

TEST_F(NativeDialogs, LargeTextShowsTheDetailsDialog) {
    ui.measured_text = {500, 5000};  // a builder log appended to an error
    // The details dialog numbers its buttons from 100 too, so 100 is "A" at index 0, not the
    // fallback 2.
    ui.details_answer = 100;
    EXPECT_EQ(ask(std::nullopt, "line 1\nline 2", {"A", "B", "C"}, 2), 0);
    EXPECT_TRUE(ui.task_dialogs.empty());
    ASSERT_EQ(ui.details_dialogs.size(), 1u);
    const DetailsDialogRequest& request = ui.details_dialogs[0];
    EXPECT_EQ(request.caption, "VORN-Cairn2");
    // The text is handed over as UTF-16 with each line feed turned into a carriage return and line
    // feed.
    EXPECT_EQ(request.text, u"line 1\r\nline 2");
    EXPECT_EQ(request.client, (PixelSize{600, 400}));
    // One number goes in for each button and one rectangle comes out for each. They run left to
    // right in button order, and the last ends 16 px short of the 600 px client width, at 584.
    const auto [text_box, buttons] = request.place({10, 10, 10});
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_LT(buttons[0].x, buttons[1].x);
    EXPECT_LT(buttons[1].x, buttons[2].x);
    EXPECT_EQ(buttons[2].x + buttons[2].width, 600 - 16);

    ui.details_answer = 2;  // Esc
    EXPECT_EQ(ask(std::nullopt, "log", {"A", "B", "C"}, 2), 2);
    ui.details_answer = -1;  // could not be created
    EXPECT_EQ(ask(std::nullopt, "log", {"A"}, 0), 0);
    // Two questions were asked since the first answer, but just the one that answered -1 adds a
    // message box; Esc counts as an answer.
    EXPECT_EQ(ui.message_boxes.size(), 1u);
}

TEST_F(NativeDialogs, UnbreakableLineShowsTheDetailsDialog) {
    // The height of 20 would suit a task dialog, so the width of 2000 alone must be enough to
    // choose the details dialog.
    ui.measured_text = {2000, 20};
    ask(std::nullopt, std::string(300, 'x'), {"OK"}, 0);
    EXPECT_EQ(ui.details_dialogs.size(), 1u);
}

TEST_F(NativeDialogs, NoButtonsStillAskAndGiveTheDefault) {
    ui.task_answer = 1;  // the system's own OK
    // The fallback 4 is not the index of a button. It comes back unchanged, so a caller may use a
    // value of its own there.
    EXPECT_EQ(ask(std::nullopt, "", {}, 4), 4);
    EXPECT_EQ(ui.task_dialogs.size(), 1u);
}

TEST_F(NativeDialogs, WithoutAHiddenOwnerTheDialogIsLaidOutFor96Dpi) {
    ui.hidden_owner_fails = true;
    // 192 is set to differ from 96: measuring at 96 then proves that the owner's dpi is not used
    // when there is no owner.
    ui.owner_dpi = 192;
    ask(std::nullopt, "text", {"OK"}, 0);
    ASSERT_EQ(ui.task_dialogs.size(), 1u);
    EXPECT_EQ(ui.task_dialogs[0].owner, nullptr);
    EXPECT_EQ(ui.measured_at_dpi, (std::vector<unsigned>{96}));
    EXPECT_TRUE(ui.destroyed.empty());
}

TEST_F(NativeDialogs, OpenProgressWindowOwnsTheDialog) {
    ProgressState state;
    // The window has to be open before the question, since its handle then serves as the owner and
    // no hidden one is created.
    create_progress_window(window, ui, state);
    ASSERT_NE(window.native, nullptr);
    ask(std::nullopt, "text", {"OK"}, 0);
    ASSERT_EQ(ui.task_dialogs.size(), 1u);
    EXPECT_EQ(ui.task_dialogs[0].owner, window.native->handle());
    EXPECT_TRUE(ui.hidden_owners_created.empty());
}

// The picker opens on the ISO and CHD filter, and offers every other kind the reader reads.
TEST_F(NativeDialogs, ThePickerOffersEveryKindOfImage) {
    EXPECT_EQ(choose_disc_image_natively(ui, window, ""), "");
    ASSERT_EQ(ui.file_dialogs.size(), 1u);
    EXPECT_EQ(ui.file_dialogs[0].initial_folder, "");
    // The vectors are compared in order, and the first entry is the filter the picker opens on.
    // Its patterns are given in both cases, though the label shows just the lower case.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"PlayStation 2 disc image (*.iso, *.chd)", "*.iso;*.ISO;*.chd;*.CHD"},
        {"Other disc images (*.cue, *.bin, *.img, *.mdf, *.nrg, *.cso, *.zso, *.gz)",
         "*.cue;*.bin;*.img;*.mdf;*.nrg;*.cso;*.zso;*.gz"},
        {"All files", "*.*"},
    };
    EXPECT_EQ(ui.file_dialogs[0].filters, expected);
}

TEST_F(NativeDialogs, ThePickerOpensInTheFolderItIsGiven) {
    choose_disc_image_natively(ui, window, "Z:\\home\\deck\\Downloads");
    ASSERT_EQ(ui.file_dialogs.size(), 1u);
    EXPECT_EQ(ui.file_dialogs[0].initial_folder, "Z:\\home\\deck\\Downloads");
}

// Under Wine the picker opens where the player's own files are; on Windows where it always did.
TEST(DiscPickerStartFolder, TheLinuxDownloadsFolderThenTheHomeUnderWineOnly) {
    const test::TempFolder home("vorn-picker-home");
    const std::string home_text = path_to_utf8(home.path());
    const std::string downloads_text = path_to_utf8(home.path() / "Downloads");
    // Leaves the home folder as the one thing that varies; the prefix is fixed and no settings are
    // given.
    const auto under_wine = [&](std::optional<std::string> linux_home) {
        return disc_picker_start_folder(
            LinuxUserFolders{.root_prefix = "Z:", .home = std::move(linux_home), .settings = std::nullopt});
    };
    // No Linux folders at all, as on Windows, and Linux folders without a home both give an empty
    // start folder.
    EXPECT_EQ(disc_picker_start_folder(std::nullopt), "");
    EXPECT_EQ(under_wine(std::nullopt), "");
    EXPECT_EQ(under_wine(home_text), home_text);  // no Downloads folder
    // The stream is a temporary that closes at the end of this statement, so the file is no longer
    // open when it is removed below.
    std::ofstream(home.path() / "Downloads") << "a file, not a folder";
    EXPECT_EQ(under_wine(home_text), home_text);
    // The file has to go first, because a directory cannot be created under a name that a file
    // holds.
    std::filesystem::remove(home.path() / "Downloads");
    std::filesystem::create_directory(home.path() / "Downloads");
    EXPECT_EQ(under_wine(home_text), downloads_text);
}

}  // namespace
}  // namespace vorn
