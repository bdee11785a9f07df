#pragma once
// Keeping the launcher itself out of power throttling while it prepares the game, so the
// progress window and the pipe polling run at full speed on a laptop.

namespace vorn {

// Returns 0 when done, else the system's error number. POSIX has no such throttling: 0.
unsigned long set_own_high_qos();

}  // namespace vorn
