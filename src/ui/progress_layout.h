#pragma once
// The arithmetic of the progress window: its scale and size on a monitor, where it goes on the
// work area, where its six controls go, and how its bar shows the fraction.
#include "platform/screen_geometry.h"

#include <array>
#include <optional>

namespace vorn {

// The six controls, top to bottom; layout results come in this order.
enum ProgressControl { heading = 0, paragraph, step, bar, time_left_text, cancel_button, progress_control_count };

struct ProgressLayout {
    std::array<ScreenRect, progress_control_count> controls;
    int client_height = 0;
};

// The rows stacked from the measured text heights and the Cancel button's wanted size, each at
// least its nominal minimum at `scale`; the client area is at least min_client_height high.
ProgressLayout compute_progress_layout(int client_width, int min_client_height, double scale, int title_h, int intro_h,
                                       int label_h, int time_left_h, int button_w, int button_h);

// What a monitor's work area, the window frame and the DPI make of the nominal 600 x 250 window.
struct ProgressMetrics {
    double scale = 1.0;
    int client_width = 0;
    int min_client_height = 0;
    int window_width = 0;  // frame included
    int text_width = 0;    // the width the texts are wrapped to
    int title_font_height = 0;
    int body_font_height = 0;
    int button_padding_w = 0;  // added to the extent of "Cancel"
    int button_padding_h = 0;
};

ProgressMetrics progress_metrics(const ScreenRect& work, PixelSize frame, unsigned dpi);

// Where the progress window goes: centred on the work area, or with its top left at an origin.
enum class WindowPlacement { centred, at_origin };

// The window's rectangle of size `size` on `work`: centred, or at the top left of `origin`, and in
// either case clamped into the work area (a window larger than it sits at its top left corner).
ScreenRect place_progress_window(const ScreenRect& work, PixelSize size, WindowPlacement placement,
                                 const ScreenRect& origin);

// What the bar must do to show `fraction`, given whether it is in marquee mode now.
struct BarUpdate {
    bool marquee = false;              // the wanted mode
    bool switch_mode = false;          // the mode differs from the current one
    std::optional<unsigned> position;  // 0 to 1000, when not in marquee mode
};

BarUpdate bar_update(double fraction, bool marquee_now);

}  // namespace vorn
