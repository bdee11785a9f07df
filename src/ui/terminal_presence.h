#pragma once
// What the terminal presentation has on screen: the progress block, while it is open, which a
// question written below it must make the block start afresh.
#include "ui/terminal_progress.h"

namespace vorn {

struct TerminalPresence {
    bool progress_open = false;
    TerminalProgress progress;
};

TerminalPresence& terminal_presence();

}  // namespace vorn
