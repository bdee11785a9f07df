#include "platform/own_process_qos.h"

#include "platform/win/high_qos.h"

namespace vorn {

unsigned long set_own_high_qos() { return win::set_high_qos(GetCurrentProcess()) ? 0 : GetLastError(); }

}  // namespace vorn
