#include "ui/choice_layout.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

const ScreenRect kFullHd{0, 0, 1920, 1040};

TEST(ChoiceMetrics, TaskDialogSizesAtTheScreensScale) {
    const ChoiceMetrics metrics = choice_metrics(kFullHd, 96);
    EXPECT_NEAR(metrics.scale, 1.07497, 5e-6);
    EXPECT_EQ(metrics.width_px, 645);
    EXPECT_EQ(metrics.text_width, 645 - 52);
    EXPECT_EQ(metrics.max_text_height, 1040 - 172);
}

TEST(NeedsDetailsDialog, LongTextsAndUnbreakableLines) {
    const ChoiceMetrics metrics = choice_metrics(kFullHd, 96);
    // A short message fits a task dialog, up to the limits themselves.
    EXPECT_FALSE(needs_details_dialog({300, 60}, metrics));
    EXPECT_FALSE(needs_details_dialog({metrics.text_width, metrics.max_text_height}, metrics));
    // A builder log appended to an error: taller than the screen allows.
    EXPECT_TRUE(needs_details_dialog({metrics.text_width, metrics.max_text_height + 1}, metrics));
    // One word (a long path) wider than the text column.
    EXPECT_TRUE(needs_details_dialog({metrics.text_width + 1, 20}, metrics));
}

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesNonsense) {
    EXPECT_EQ(mul_div(645, 4, 8), 323);  // 322.5
    EXPECT_EQ(mul_div(7, 1, 2), 4);
    EXPECT_EQ(mul_div(-7, 1, 2), -4);
    EXPECT_EQ(mul_div(7, -1, 2), -4);
    EXPECT_EQ(mul_div(8, 144, 96), 12);
    EXPECT_EQ(mul_div(1, 1, 0), -1);
    EXPECT_EQ(mul_div(2147483647, 4, 1), -1);
}

TEST(TaskDialogWidthUnits, BaseUnitFollowsTheOwnersDpi) {
    EXPECT_EQ(task_dialog_width_units(645, 8, 96, 96), 323);
    EXPECT_EQ(task_dialog_width_units(1290, 8, 96, 192), 323);  // base 16 at 192 dpi
    EXPECT_EQ(task_dialog_width_units(600, 1, 96, 96), 2400);   // a base below 2 counts as 1
    EXPECT_EQ(task_dialog_width_units(600, 8, 0, 96), 2400);    // no system DPI: the same
}

TEST(ChoiceFromAnswer, ButtonsAndEverythingElse) {
    struct Case {
        int answer, expected;
    };
    const Case cases[] = {{100, 0}, {102, 2}, {2, 7}, {-1, 7}, {0, 7}, {1, 7}, {99, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(choice_from_answer(c.answer, 7), c.expected) << c.answer;
    }
    EXPECT_EQ(choice_button_id(0), 100);
    EXPECT_EQ(choice_button_id(2), 102);
}

TEST(DetailsDialog, SizedForTheScreen) {
    // Room enough: the scale of the screen.
    EXPECT_EQ(details_metrics({0, 0, 1366, 728}, 96, 1.0).client, (PixelSize{600, 400}));
    // A low screen limits it: (0.96 x 400 - 40) / 400, with the frame estimated at scale 1.
    const DetailsMetrics low = details_metrics({0, 0, 1366, 400}, 96, 1.0);
    EXPECT_NEAR(low.scale, 0.86, 1e-9);
    EXPECT_EQ(low.client, (PixelSize{516, 344}));
}

TEST(DetailsDialog, ButtonsStandLeftToRightInLabelOrder) {
    const DetailsLayout layout = details_dialog_layout({600, 400}, 1.0, {10, 10, 70});
    EXPECT_EQ(layout.text_box, (ScreenRect{16, 16, 568, 400 - 32 - 48}));
    ASSERT_EQ(layout.buttons.size(), 3u);
    // C is placed first at the right margin and is wider than the minimum; then B and A.
    EXPECT_EQ(layout.buttons[2], (ScreenRect{584 - 102, 352, 102, 32}));
    EXPECT_EQ(layout.buttons[1], (ScreenRect{482 - 8 - 80, 352, 80, 32}));
    EXPECT_EQ(layout.buttons[0], (ScreenRect{394 - 8 - 80, 352, 80, 32}));
    EXPECT_LT(layout.buttons[0].x, layout.buttons[1].x);
    EXPECT_LT(layout.buttons[1].x, layout.buttons[2].x);
    EXPECT_TRUE(details_dialog_layout({600, 400}, 1.0, {}).buttons.empty());
}

TEST(WithCrlfLineEnds, AddsCarriageReturnsOnlyWhereMissing) {
    EXPECT_EQ(with_crlf_line_ends(u"a\nb\r\nc\n"), u"a\r\nb\r\nc\r\n");
    EXPECT_EQ(with_crlf_line_ends(u"\n\n"), u"\r\n\r\n");
    EXPECT_EQ(with_crlf_line_ends(u""), u"");
}

TEST(FileDialogRect, AtLeastTheWantedSizeAtMostTheWorkArea) {
    const ScreenRect work{0, 0, 1366, 728};
    // At scale 1: 720 x 480, centred.
    EXPECT_EQ(file_dialog_rect(work, 96, {500, 400}), (ScreenRect{323, 124, 720, 480}));
    // Never made smaller than what the system gave it.
    EXPECT_EQ(file_dialog_rect(work, 96, {900, 600}), (ScreenRect{233, 64, 900, 600}));
    // Never larger than the work area.
    EXPECT_EQ(file_dialog_rect({10, 20, 640, 400}, 96, {800, 500}), (ScreenRect{10, 20, 640, 400}));
}

}  // namespace
}  // namespace vorn
