#include "core/launcher_state.h"

namespace vorn {

LauncherState& launcher_state() {
    static LauncherState state;
    return state;
}

}  // namespace vorn
