#include "ui/progress_window_control.h"

namespace vorn {

void layout_progress_window(ProgressWindow& window, NativeUi& ui, const ProgressState& state, MonitorRef monitor,
                            unsigned dpi, WindowPlacement placement, std::optional<ScreenRect> suggested) {
    NativeProgressWindow* native = window.native.get();
    if (native == nullptr) {
        return;
    }
    const PixelSize frame = ui.progress_frame(dpi);
    const ScreenRect work = ui.work_area(monitor);
    const ProgressMetrics metrics = progress_metrics(work, frame, dpi);

    if (metrics.title_font_height != window.title_font_height || metrics.body_font_height != window.body_font_height) {
        native->replace_fonts(metrics.title_font_height, metrics.body_font_height);
        window.title_font_height = metrics.title_font_height;
        window.body_font_height = metrics.body_font_height;
    }

    const int width = metrics.text_width;
    const int title_h = native->measure_text_height(state.title, ProgressFont::title, width);
    const PixelSize cancel = native->measure_cancel_label();
    const int intro_h = native->measure_text_height(state.intro, ProgressFont::body, width);
    const int label_h = native->measure_text_height(state.label, ProgressFont::body, width);
    const int time_left_h = native->measure_text_height(state.time_left, ProgressFont::body, width);
    const ProgressLayout layout = compute_progress_layout(
        metrics.client_width, metrics.min_client_height, metrics.scale, title_h, intro_h, label_h, time_left_h,
        cancel.width + metrics.button_padding_w, cancel.height + metrics.button_padding_h);

    const ScreenRect current = native->rect();
    const PixelSize size{metrics.window_width, frame.height + layout.client_height};
    const ScreenRect placed = place_progress_window(work, size, placement, suggested.value_or(current));
    if (!native->minimized() && placed != current) {
        native->move(placed);
    }
    native->move_controls(layout.controls);
    window.layout = layout;
}

void show_progress_state(ProgressWindow& window, NativeUi& ui, const ProgressState& state) {
    NativeProgressWindow* native = window.native.get();
    if (native == nullptr) {
        return;
    }
    native->set_texts(state.title, state.intro, state.label, state.time_left);
    layout_progress_window(window, ui, state, native->nearest_monitor(), native->dpi(), WindowPlacement::at_origin,
                           std::nullopt);
    const BarUpdate bar = bar_update(state.fraction, window.marquee);
    if (bar.switch_mode) {
        window.marquee = bar.marquee;
        native->set_marquee(bar.marquee);
    }
    if (bar.position) {
        native->set_bar_position(*bar.position);
    }
}

void create_progress_window(ProgressWindow& window, NativeUi& ui, ProgressState& state) {
    ProgressWindowEvents events;
    events.cancel = [&state] { state.cancel_requested = true; };
    events.relayout = [&window, &ui, &state](MonitorRef monitor, unsigned dpi, std::optional<ScreenRect> suggested) {
        layout_progress_window(window, ui, state, monitor, dpi, WindowPlacement::at_origin, suggested);
    };
    window.native = ui.create_progress_window(std::move(events));
    if (window.native == nullptr) {
        return;
    }
    window.title_font_height = 0;
    window.body_font_height = 0;
    window.marquee = false;
    layout_progress_window(window, ui, state, window.native->nearest_monitor(), window.native->dpi(),
                           WindowPlacement::centred, std::nullopt);
    show_progress_state(window, ui, state);
    window.native->show();
}

}  // namespace vorn
