#pragma once
// The forms of a command's paths that CreateProcessW starts.
#include "platform/processes.h"

namespace vorn::win {

// CreateProcessW starts no program and sets no working folder whose path reaches MAX_PATH,
// whatever the manifest declares. The short (8.3) form of such a path names the same file and is
// short enough where the volume keeps short names, so the command's program and folder are
// replaced by it; a path that fits, or that has no short form that fits, stays as it is (and
// fails to start as before).
ProcessCommand startable_command(ProcessCommand command);

}  // namespace vorn::win
