#include "ui/fit_scale.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

constexpr double kMinimumScale = 0.01;
constexpr unsigned kDefaultDpi = 96;

}  // namespace

double fit_scale(int work_w, int work_h, int frame_w, int frame_h, unsigned dpi, int nominal_w, int nominal_h) {
    // A DPI of 0 is what Windows answers for a window it does not know: treat it as unscaled
    // rather than letting the cap collapse the scale to 0.
    const double base = (dpi == 0 ? kDefaultDpi : dpi) / 96.0;
    // A missing monitor reports an empty (or nonsensical) work area.
    const double work_width = std::max(work_w, 0);
    const double work_height = std::max(work_h, 0);
    const double cap = std::max(base, std::sqrt(std::min(work_width / 1600.0, work_height / 900.0) * base));
    double fit = std::min((0.96 * work_width - frame_w) / std::max(nominal_w, 1),
                          (0.96 * work_height - frame_h) / std::max(nominal_h, 1));
    fit = std::max(fit, kMinimumScale);
    return std::min(fit, cap);
}

int scaled_pixels(double value, double scale) { return static_cast<int>(std::lround(value * scale)); }

}  // namespace vorn
