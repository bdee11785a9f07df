#include "platform/message_box.h"

namespace vorn {

void show_error_message_box(const char*, const char*) {}

}  // namespace vorn
