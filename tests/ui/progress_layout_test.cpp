/*
 * Checks the arithmetic behind the progress window, which works on plain numbers and needs no
 * window. Sizes and fonts come from the work area, frame and dpi; measured text heights then give
 * the rows and the client height, and the finished size is placed inside the work area. The bar is
 * handled apart, from its fraction and present mode.
 */
#include "ui/progress_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorn {
namespace {

TEST(ComputeProgressLayout, NominalWindowAtScaleOne) {
    // Text smaller than its slot gets the slot's minimum: a title of 27 becomes 30, an intro of 38
    // becomes 40, and the 61 x 27 button becomes 100 x 30. The button ends at 576 and 226, leaving
    // 24 px to the right and below.
    const ProgressLayout layout = compute_progress_layout(600, 250, 1.0, 27, 38, 19, 19, 61, 27);
    const std::array<ScreenRect, 6> expected = {{
        {24, 18, 552, 30},
        {24, 54, 552, 40},
        {24, 104, 552, 20},
        {24, 130, 552, 18},
        {24, 156, 552, 20},
        {476, 196, 100, 30},
    }};
    EXPECT_EQ(layout.controls, expected);
    EXPECT_EQ(layout.client_height, 250);
}

TEST(ComputeProgressLayout, LongIntroPushesTheRowsDown) {
    // The intro needs 95 instead of 40, so each row below it moves down by 55 and the client
    // height grows from 250 to 305.
    const ProgressLayout layout = compute_progress_layout(600, 250, 1.0, 27, 95, 19, 19, 61, 27);
    EXPECT_EQ(layout.controls[paragraph].height, 95);
    EXPECT_EQ(layout.controls[step].y, 159);
    EXPECT_EQ(layout.controls[bar].y, 185);
    EXPECT_EQ(layout.controls[time_left_text].y, 211);
    EXPECT_EQ(layout.controls[cancel_button].y, 251);
    EXPECT_EQ(layout.client_height, 305);
}

TEST(ComputeProgressLayout, WideButtonStaysRightAligned) {
    // Zero heights fall back to the minimum rows, which keeps the button at y 196. Its right edge
    // stays at 576, so x is 576 - 130 = 446.
    const ProgressLayout layout = compute_progress_layout(600, 250, 1.0, 0, 0, 0, 0, 130, 40);
    EXPECT_EQ(layout.controls[cancel_button], (ScreenRect{446, 196, 130, 40}));
}

TEST(ProgressMetrics, SizesFollowTheScale) {
    // The nominal 600 px width becomes 645, a scale of about 1.075. The same scale takes the
    // height from 250 to 269 and the margin from 24 to 26. The frame adds its 16 px unscaled.
    const ProgressMetrics metrics = progress_metrics({0, 0, 1920, 1040}, {16, 39}, 96);
    EXPECT_EQ(metrics.client_width, 645);
    EXPECT_EQ(metrics.min_client_height, 269);
    EXPECT_EQ(metrics.window_width, 661);
    EXPECT_EQ(metrics.text_width, 645 - 2 * 26);
    EXPECT_EQ(metrics.title_font_height, 21);
    EXPECT_EQ(metrics.body_font_height, 15);
}

TEST(PlaceProgressWindow, CentresAndClamps) {
    const ScreenRect work{100, 50, 1000, 700};
    const PixelSize size{616, 289};
    // Centred with truncating division.
    EXPECT_EQ(place_progress_window(work, size, WindowPlacement::centred, {}), (ScreenRect{292, 255, 616, 289}));
    // Not centred: the given corner, pulled back inside the work area on each side.
    EXPECT_EQ(place_progress_window(work, size, WindowPlacement::at_origin, {300, 200, 1, 1}),
              (ScreenRect{300, 200, 616, 289}));
    // The furthest corner that fits is 1100 - 616 = 484 and 750 - 289 = 461. The 1 x 1 size of the
    // given rectangle plays no part.
    EXPECT_EQ(place_progress_window(work, size, WindowPlacement::at_origin, {900, 600, 1, 1}),
              (ScreenRect{484, 461, 616, 289}));
    EXPECT_EQ(place_progress_window(work, size, WindowPlacement::at_origin, {-400, -30, 1, 1}),
              (ScreenRect{100, 50, 616, 289}));
    // Larger than the work area: its top left corner.
    EXPECT_EQ(place_progress_window(work, {1200, 800}, WindowPlacement::centred, {}), (ScreenRect{100, 50, 1200, 800}));
}

TEST(BarUpdate, SwitchesBetweenMarqueeAndPosition) {
    // The second argument is whether the bar is in marquee mode now; a switch is asked for just
    // when the wanted mode differs from it.
    const BarUpdate start = bar_update(-1.0, false);
    EXPECT_TRUE(start.marquee);
    EXPECT_TRUE(start.switch_mode);
    EXPECT_FALSE(start.position);

    const BarUpdate quarter = bar_update(0.25, true);
    EXPECT_FALSE(quarter.marquee);
    EXPECT_TRUE(quarter.switch_mode);
    EXPECT_EQ(quarter.position, 250u);

    const BarUpdate back = bar_update(-1.0, false);
    EXPECT_TRUE(back.switch_mode);
    EXPECT_FALSE(back.position);  // the position is left alone

    EXPECT_FALSE(bar_update(0.5, false).switch_mode);
    // -0.5 counts as indeterminate just as -1.0 does, so a bar already in marquee stays there.
    EXPECT_FALSE(bar_update(-0.5, true).switch_mode);
}

TEST(BarUpdate, PositionTruncatesAndStaysInRange) {
    EXPECT_EQ(bar_update(0.4567, false).position, 456u);
    EXPECT_EQ(bar_update(1.0, false).position, 1000u);
    EXPECT_EQ(bar_update(0.0, false).position, 0u);
    EXPECT_EQ(bar_update(7.5, false).position, 1000u);
    // Converting NaN to an integer is undefined in C++, so it has to be caught before the
    // conversion; it gives 0.
    EXPECT_EQ(bar_update(std::numeric_limits<double>::quiet_NaN(), false).position, 0u);
}

}  // namespace
}  // namespace vorn
