#pragma once
// The progress window: one small window showing ProgressState, with a Cancel button. With
// windows suppressed (or none available) the model is still kept, and every operation does
// nothing except that pump_messages still waits.

namespace vorn {

// Sets the model's texts for a first preparation or, with `update`, for one after an update,
// resets the fraction to indeterminate, and opens the window when allowed and not already open.
void open_progress_window(bool update);

// Shows the model's current texts and fraction; does nothing without a window.
void refresh_progress_window();

// Waits up to `wait_ms` milliseconds for input, then handles every queued window message.
// Returns false when the quit message was taken from the queue, true otherwise. Callers stop
// their work when it returns false or when progress_state().cancel_requested is set.
bool pump_messages(unsigned wait_ms);

// Destroys the window, its controls and its fonts; does nothing without a window.
void close_progress_window();

}  // namespace vorn
