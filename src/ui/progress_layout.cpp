#include "ui/progress_layout.h"

#include "ui/fit_scale.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

constexpr int kNominalWidth = 600;
constexpr int kNominalHeight = 250;
constexpr unsigned kBarRange = 1000;

}  // namespace

ProgressLayout compute_progress_layout(int client_width, int min_client_height, double scale, int title_h, int intro_h,
                                       int label_h, int time_left_h, int button_w, int button_h) {
    const auto r = [scale](double k) { return scaled_pixels(k, scale); };
    const int m = r(24);
    const int tw = client_width - 2 * m;

    ProgressLayout layout;
    auto& c = layout.controls;
    const int y0 = r(18);
    const int h0 = std::max(title_h, r(30));
    c[heading] = {m, y0, tw, h0};
    const int y1 = y0 + h0 + r(6);
    const int h1 = std::max(intro_h, r(40));
    c[paragraph] = {m, y1, tw, h1};
    const int y2 = y1 + h1 + r(10);
    const int h2 = std::max(label_h, r(20));
    c[step] = {m, y2, tw, h2};
    const int y3 = y2 + h2 + r(6);
    const int h3 = std::max(r(18), 0);
    c[bar] = {m, y3, tw, h3};
    const int y4 = y3 + h3 + r(8);
    const int h4 = std::max(time_left_h, r(20));
    c[time_left_text] = {m, y4, tw, h4};
    const int y5 = y4 + h4 + r(20);
    const int bw = std::max(button_w, r(100));
    const int bh = std::max(button_h, r(30));
    c[cancel_button] = {client_width - m - bw, y5, bw, bh};

    layout.client_height = std::max(y5 + bh + r(24), min_client_height);
    return layout;
}

ProgressMetrics progress_metrics(const ScreenRect& work, PixelSize frame, unsigned dpi) {
    ProgressMetrics metrics;
    const double scale =
        fit_scale(work.width, work.height, frame.width, frame.height, dpi, kNominalWidth, kNominalHeight);
    metrics.scale = scale;
    metrics.client_width = scaled_pixels(kNominalWidth, scale);
    metrics.min_client_height = scaled_pixels(kNominalHeight, scale);
    metrics.window_width = frame.width + metrics.client_width;
    metrics.text_width = metrics.client_width - 2 * scaled_pixels(24, scale);
    metrics.title_font_height = scaled_pixels(20, scale);
    metrics.body_font_height = scaled_pixels(14, scale);
    metrics.button_padding_w = scaled_pixels(20, scale);
    metrics.button_padding_h = scaled_pixels(8, scale);
    return metrics;
}

ScreenRect place_progress_window(const ScreenRect& work, PixelSize size, WindowPlacement placement,
                                 const ScreenRect& origin) {
    const bool centre = placement == WindowPlacement::centred;
    // Integer division truncates toward zero, as the centring rule asks.
    int x = centre ? work.x + (work.width - size.width) / 2 : origin.x;
    int y = centre ? work.y + (work.height - size.height) / 2 : origin.y;
    x = std::clamp(x, work.x, work.x + std::max(work.width - size.width, 0));
    y = std::clamp(y, work.y, work.y + std::max(work.height - size.height, 0));
    return {x, y, size.width, size.height};
}

BarUpdate bar_update(double fraction, bool marquee_now) {
    BarUpdate update;
    update.marquee = fraction < 0;
    update.switch_mode = update.marquee != marquee_now;
    if (!update.marquee) {
        // Truncation toward zero; a fraction past 1 (or not a number) must not overflow the
        // conversion, so it is held to the bar's range first.
        const double scaled = std::isnan(fraction) ? 0.0 : std::min(fraction, 1.0) * kBarRange;
        update.position = static_cast<unsigned>(scaled);
    }
    return update;
}

}  // namespace vorn
