#pragma once
// The progress window's native side and what the launcher remembers of it, with the layout and
// refresh steps written against the native interface so that they run the same with any.
#include "platform/native_ui.h"
#include "ui/progress_layout.h"
#include "ui/progress_state.h"

#include <memory>
#include <optional>

namespace vorn {

// The native presentation's progress window: at most one.
struct ProgressWindow {
    std::unique_ptr<NativeProgressWindow> native;  // null while no window exists
    int title_font_height = 0;                     // 0 while no font exists
    int body_font_height = 0;
    bool marquee = false;
    ProgressLayout layout;  // where the last layout put the controls, in client pixels
};

// Sizes and places the window and its controls for `monitor` at `dpi`: centred, or at the corner of
// the suggested rectangle (where it is, without one); rebuilds the fonts only when their heights
// change and moves the window only when its rectangle does.
void layout_progress_window(ProgressWindow& window, NativeUi& ui, const ProgressState& state, MonitorRef monitor,
                            unsigned dpi, WindowPlacement placement, std::optional<ScreenRect> suggested);

// Copies the texts into the controls, lays the window out where it is, and updates the bar.
void show_progress_state(ProgressWindow& window, NativeUi& ui, const ProgressState& state);

// Creates, lays out and shows the window; leaves `window` without one when that fails. The
// window's events set state.cancel_requested and lay it out again.
void create_progress_window(ProgressWindow& window, NativeUi& ui, ProgressState& state);

}  // namespace vorn
