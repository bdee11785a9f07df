#include "package/build_key.h"

#include "core/launcher_state.h"
#include "json/find_json_field.h"
#include "platform/read_whole_file.h"

namespace vorn {

bool read_build_key() {
    LauncherState& state = launcher_state();
    state.contract_text = read_whole_file(state.install_path / "builder" / "contract.json");
    state.build_key = find_json_field(state.contract_text, "buildKey");
    return state.build_key.size() == 64;
}

}  // namespace vorn
