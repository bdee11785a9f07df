/*
 * Drives the progress window through a fake native window that counts moves, font rebuilds and
 * marquee switches. Creating the window lays it out from a ProgressState; afterwards the test
 * changes the state and shows it again, or fires one of the window's events as the system would.
 * The counters tell whether a step did needless work, and the recorded rectangles and texts tell
 * what ended up on screen.
 */
#include "ui/progress_window_control.h"

#include "fake_native_ui.h"
#include "ui/fit_scale.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::FakeNativeUi;

// The window is declared last and so destroyed first, before the ui and the state it was created
// with; its cancel event writes to that state.
class ProgressWindowControl : public ::testing::Test {
protected:
    void open() {
        // The texts are set before creation because the first layout already measures and shows
        // them.
        state.title = "Preparing the game (first time only)";
        state.intro = "short";
        state.label = "Starting...";
        create_progress_window(window, ui, state);
        ASSERT_NE(window.native, nullptr);
    }

    FakeNativeUi ui;
    ProgressState state;
    ProgressWindow window;
};

TEST_F(ProgressWindowControl, OpensCentredAtTheNominalSizeInMarquee) {
    // The outer size is 600 + 16 by 250 + 39, which puts the corner at 375, 219 after truncating
    // division.
    open();
    // 1366 x 728 at 96 dpi is scale 1: a 600 x 250 client area plus the frame, centred.
    EXPECT_EQ(ui.window.rect, (ScreenRect{(1366 - 616) / 2, (728 - 289) / 2, 616, 289}));
    EXPECT_EQ(ui.window.controls[5], (ScreenRect{476, 196, 100, 30}));
    EXPECT_EQ(ui.window.texts[0], "Preparing the game (first time only)");
    EXPECT_TRUE(ui.window.marquee);
    EXPECT_TRUE(ui.window.shown);
    EXPECT_EQ(window.title_font_height, 20);
    EXPECT_EQ(window.body_font_height, 14);
}

TEST_F(ProgressWindowControl, FontsAreRebuiltOnlyWhenTheirHeightsChange) {
    open();
    // Creation builds the fonts once. Showing the state again computes the same heights, so the
    // count has to stay at 1.
    const int rebuilds = ui.window.font_rebuilds;
    EXPECT_EQ(rebuilds, 1);
    show_progress_state(window, ui, state);
    show_progress_state(window, ui, state);
    EXPECT_EQ(ui.window.font_rebuilds, rebuilds);
    // Moved to a 192 dpi monitor: new heights, new fonts, a larger window at the suggested corner.
    ui.window.events.relayout(&ui.work, 192, ScreenRect{40, 30, 1, 1});
    // At twice the dpi the title font goes from 20 to 40 and the client width from 600 to 1200.
    // From x 40 the window ends at 1256, within the 1366 px work area, so the suggested corner is
    // kept.
    EXPECT_EQ(ui.window.font_rebuilds, rebuilds + 1);
    EXPECT_EQ(window.title_font_height, 40);
    EXPECT_EQ(ui.window.rect.x, 40);
    EXPECT_EQ(ui.window.rect.y, 30);
    EXPECT_EQ(ui.window.rect.width, 16 + 1200);
}

TEST_F(ProgressWindowControl, MovesTheWindowOnlyWhenItsRectangleChanges) {
    open();
    // The counts are taken after opening, since creation itself places the window and its
    // controls.
    const int moves = ui.window.moves;
    const int control_moves = ui.window.control_moves;
    show_progress_state(window, ui, state);
    EXPECT_EQ(ui.window.moves, moves);
    EXPECT_EQ(ui.window.control_moves, control_moves + 1);  // the controls move on every layout

    // A long intro grows the window downwards and moves the rows below it.
    const int step_y = ui.window.controls[2].y;
    state.intro = std::string(400, 'x');
    show_progress_state(window, ui, state);
    EXPECT_EQ(ui.window.moves, moves + 1);
    EXPECT_GT(ui.window.controls[2].y, step_y);
    EXPECT_GT(ui.window.rect.height, 289);
}

TEST_F(ProgressWindowControl, MinimizedWindowKeepsItsPlaceButItsControlsMove) {
    open();
    // Moving a minimized window is skipped, but its texts and controls are kept up to date so that
    // they are right once it is restored.
    ui.window.minimized = true;
    const ScreenRect rect = ui.window.rect;
    const int moves = ui.window.moves;
    state.intro = std::string(400, 'x');
    state.label = "Extracting";
    show_progress_state(window, ui, state);
    EXPECT_EQ(ui.window.moves, moves);
    EXPECT_EQ(ui.window.rect, rect);
    EXPECT_EQ(ui.window.texts[2], "Extracting");
    // 104 is where the step row sits under a short intro.
    EXPECT_GT(ui.window.controls[2].y, 104);
}

TEST_F(ProgressWindowControl, DraggedOffScreenSnapsBack) {
    open();
    ui.window.rect = {-300, 600, ui.window.rect.width, ui.window.rect.height};
    // With no suggested corner the window's own rectangle is the starting point. It is pulled back
    // to x 0 and to y 439, the lowest place where its 289 px still fit.
    ui.window.events.relayout(&ui.work, 96, std::nullopt);  // the end of the move
    EXPECT_EQ(ui.window.rect.x, 0);
    EXPECT_EQ(ui.window.rect.y, 728 - 289);
}

TEST_F(ProgressWindowControl, BarFollowsTheFraction) {
    open();
    // The one switch so far is into marquee, made while opening because the fraction starts at -1.
    EXPECT_EQ(ui.window.marquee_switches, 1);
    state.fraction = 0.25;
    show_progress_state(window, ui, state);
    EXPECT_FALSE(ui.window.marquee);
    EXPECT_EQ(ui.window.position, 250u);
    state.fraction = 1.0;
    show_progress_state(window, ui, state);
    EXPECT_EQ(ui.window.position, 1000u);
    // The second switch came with 0.25. Going on to 1.0 stays in the same mode and adds none.
    EXPECT_EQ(ui.window.marquee_switches, 2);
    state.fraction = -1.0;
    show_progress_state(window, ui, state);
    EXPECT_TRUE(ui.window.marquee);
    EXPECT_EQ(ui.window.position, 1000u);  // left alone
}

TEST_F(ProgressWindowControl, CancelEventOnlySetsTheFlag) {
    open();
    const ScreenRect rect = ui.window.rect;
    // The event leaves closing to whoever reads the flag, so the window stays up and unmoved.
    ui.window.events.cancel();
    EXPECT_TRUE(state.cancel_requested);
    EXPECT_FALSE(ui.window.destroyed);
    EXPECT_EQ(ui.window.rect, rect);
}

TEST_F(ProgressWindowControl, FailedCreationLeavesNoWindow) {
    ui.window_fails = true;
    create_progress_window(window, ui, state);
    EXPECT_EQ(window.native, nullptr);
    // Callers may go on showing the state without checking whether creation worked.
    show_progress_state(window, ui, state);  // does nothing
    EXPECT_TRUE(ui.window.texts.empty());
}

TEST_F(ProgressWindowControl, TinyMonitorStillGetsAWindow) {
    ui.work = {0, 0, 0, 0};  // a monitor that cannot be measured
    open();
    // An empty work area would give a scale of zero; 0.01 is the floor that keeps the sizes
    // computable.
    EXPECT_EQ(window.title_font_height, scaled_pixels(20, 0.01));
    // A window larger than its work area goes to the area's top left corner, here the origin.
    EXPECT_EQ(ui.window.rect.x, 0);
    EXPECT_EQ(ui.window.rect.y, 0);
}

}  // namespace
}  // namespace vorn
