#pragma once
// The process-wide model of the progress window. The preparation and the builder runner write it
// and ask the window to show it; the window itself changes nothing but cancel_requested.
#include <string>

namespace vorn {

struct ProgressState {
    std::string title;              // the heading
    std::string intro;              // the paragraph that explains what is happening
    std::string label;              // the current step
    std::string time_left;          // the estimated time left
    double fraction = -1.0;         // below 0: indeterminate (marquee); 0 to 1: the part done
    bool cancel_requested = false;  // set by Cancel, Esc or the close box; never cleared
};

// The process's instance: empty texts, fraction -1, no cancel.
ProgressState& progress_state();

}  // namespace vorn
