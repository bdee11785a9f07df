#include "ui/fit_scale.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

struct ScaleCase {
    int work_w, work_h, frame_w, frame_h;
    unsigned dpi;
    double scale;
};

TEST(FitScale, ProgressWindowExamples) {
    // A typical frame of a caption window; it changes nothing where the cap decides.
    const ScaleCase cases[] = {
        {1920, 1040, 16, 39, 96, 1.07497},  {1366, 728, 16, 39, 96, 1.0},   {1280, 680, 20, 47, 120, 1.25},
        {3840, 2080, 32, 78, 192, 2.14994}, {1024, 768, 0, 0, 192, 1.6384},
    };
    for (const ScaleCase& c : cases) {
        EXPECT_NEAR(fit_scale(c.work_w, c.work_h, c.frame_w, c.frame_h, c.dpi, 600, 250), c.scale, 5e-6)
            << c.work_w << "x" << c.work_h << " at " << c.dpi;
    }
}

TEST(FitScale, DerivedSizesOfAFullHdScreen) {
    const double scale = fit_scale(1920, 1040, 16, 39, 96, 600, 250);
    EXPECT_EQ(scaled_pixels(600, scale), 645);
    EXPECT_EQ(scaled_pixels(20, scale), 21);
    EXPECT_EQ(scaled_pixels(14, scale), 15);
}

TEST(FitScale, NeverBelowTheFloor) {
    EXPECT_DOUBLE_EQ(fit_scale(40, 40, 16, 39, 96, 600, 250), 0.01);
    EXPECT_DOUBLE_EQ(fit_scale(0, 0, 16, 39, 96, 600, 250), 0.01);     // no monitor
    EXPECT_DOUBLE_EQ(fit_scale(-5, -5, 0, 0, 96, 600, 250), 0.01);     // a nonsensical work area
    EXPECT_DOUBLE_EQ(fit_scale(1366, 728, 16, 39, 0, 600, 250), 1.0);  // an unknown DPI counts as 96
}

TEST(FitScale, RoundsHalfAwayFromZero) {
    EXPECT_EQ(scaled_pixels(25, 0.5), 13);
    EXPECT_EQ(scaled_pixels(24, 1.0), 24);
}

}  // namespace
}  // namespace vorn
