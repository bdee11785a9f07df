#include "ui/progress_state.h"

namespace vorn {

ProgressState& progress_state() {
    static ProgressState state;
    return state;
}

}  // namespace vorn
