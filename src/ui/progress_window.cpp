#include "ui/progress_window.h"

#include "ui/progress_state.h"

#include <chrono>
#include <thread>

namespace vorn {

void open_progress_window(bool update) {
    ProgressState& state = progress_state();
    state.title = update ? "Preparing the update (only this time)" : "Preparing the game (first time only)";
    state.intro = update
                      ? "This version needs the game code rebuilt for your computer. It only happens after an update."
                      : "Your copy of the game is being converted into a program for this computer. This happens "
                        "once; next time the game starts right away.";
    state.label = "Starting...";
    state.fraction = -1.0;
    state.time_left.clear();
}

void refresh_progress_window() {}

bool pump_messages(unsigned wait_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    return true;
}

void close_progress_window() {}

}  // namespace vorn
