#pragma once
// The process environment, as UTF-8 names and values (the wide environment on Windows).
#include <optional>
#include <string>

namespace vorn {

// The value of a variable, or nothing when it is absent. A present but empty variable is "".
std::optional<std::string> env_get(const std::string& name);
bool env_present(const std::string& name);
// Best effort: failures are ignored, as the callers allow.
void env_set(const std::string& name, const std::string& value);
void env_remove(const std::string& name);

}  // namespace vorn
