#pragma once
// The launcher's top-level sequence: environment, options, update recovery, folders, build key,
// then play, prepare or hand over. Returns the process exit code.

namespace vorn {

int run_launcher(int argc, char** argv);

}  // namespace vorn
