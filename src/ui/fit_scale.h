#pragma once
// The one scale rule of every window and dialog of the launcher.

namespace vorn {

// The scale of a window whose nominal client size is nominal_w x nominal_h, on a work area of
// work_w x work_h physical pixels at `dpi`, when its frame adds frame_w x frame_h (0 without a
// frame). It follows the DPI, may grow with the square root of the screen's size relative to a
// 1600 x 900 screen, keeps the window within 96% of the work area, and is never below 0.01.
double fit_scale(int work_w, int work_h, int frame_w, int frame_h, unsigned dpi, int nominal_w, int nominal_h);

// lround(value x scale): a nominal length in pixels at `scale`, rounded half away from zero.
int scaled_pixels(double value, double scale);

}  // namespace vorn
