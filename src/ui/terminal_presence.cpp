#include "ui/terminal_presence.h"

namespace vorn {

TerminalPresence& terminal_presence() {
    static TerminalPresence presence;
    return presence;
}

}  // namespace vorn
