#pragma once
// Text laid out for a terminal: words wrapped to a width, so that the launcher knows how many
// lines it wrote and can redraw them in place.
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The text's lines, each at most `columns` characters (UTF-8 sequences count once); a word longer
// than a line is cut. Line breaks in the text are kept; an empty text is one empty line.
std::vector<std::string> wrap_for_terminal(std::string_view text, int columns);

}  // namespace vorn
