#pragma once
// The operating system's plain error message box, for failures that happen before anything
// else of the launcher exists.

namespace vorn {

// Shows an ASCII text with an error icon and an OK button and waits until it is closed. On
// POSIX there is no such box: the caller's standard-error line is the whole report.
void show_error_message_box(const char* caption, const char* text);

}  // namespace vorn
