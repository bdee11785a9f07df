#pragma once
// Quoting of one argument for a Windows command line: the exact inverse of CommandLineToArgvW for
// that argument. Every child process the launcher starts gets its command line built from these.
#include <string>
#include <string_view>

namespace vorn {

// The text between double quotes, with each backslash doubled only where the splitter would read
// it as an escape (before a quote and at the end) and a backslash before each quote. The rule
// works on code units, so the UTF-8 and UTF-16 forms quote the same text alike.
std::string quote_argument(std::string_view text);
std::u16string quote_argument(std::u16string_view text);

}  // namespace vorn
