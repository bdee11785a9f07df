#pragma once
// The package's build key, from builder/contract.json in the install folder.

namespace vorn {

// Sets LauncherState.contract_text and build_key; true when the key is exactly 64 bytes long.
bool read_build_key();

}  // namespace vorn
