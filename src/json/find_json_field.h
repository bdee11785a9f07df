#pragma once
// The forgiving lookup of one named value in any JSON text: builder/contract.json and every line
// the builder prints.
#include <string>
#include <string_view>

namespace vorn {

// The value after the first occurrence of "name" anywhere in the text (even inside another
// value) and the first ':' after it. A string value comes decoded loosely (\n is a line feed,
// any other escaped byte stands for itself, so \u gives the letter u); a bare value runs untrimmed
// up to the first LF, CR, ',' or '}'. Empty when the name or the colon is missing.
std::string find_json_field(std::string_view text, std::string_view name);

}  // namespace vorn
