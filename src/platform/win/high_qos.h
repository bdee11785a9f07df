#pragma once
// Keeping a process out of Windows power throttling ("HighQoS").
#include "platform/win/windows_api.h"

namespace vorn::win {

// Asks Windows not to slow the process's execution down; false (GetLastError set) when refused.
inline bool set_high_qos(HANDLE process) {
    PROCESS_POWER_THROTTLING_STATE state{};
    state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    state.ControlMask = PROCESS_POWER_THROTTLING_EXECUTION_SPEED;
    state.StateMask = 0;
    return SetProcessInformation(process, ProcessPowerThrottling, &state, sizeof state) != FALSE;
}

}  // namespace vorn::win
