#include "platform/own_process_qos.h"

namespace vorn {

unsigned long set_own_high_qos() { return 0; }

}  // namespace vorn
