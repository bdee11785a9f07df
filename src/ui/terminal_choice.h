#pragma once
// ask_choice and choose_disc_image on a terminal: the text with numbered buttons and a prompt,
// and a prompt for a path.
#include "platform/terminal_ui.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The question as written to the terminal, ending in the prompt, which marks button 1 as the one
// that Enter presses.
std::string terminal_question(const std::optional<std::string>& heading, const std::string& text,
                              const std::vector<std::string>& buttons, int columns);

// What an answer line means: a button by its number or its label (letters folded), the first
// button, the default one, for an empty line (Enter alone), nothing for anything else.
enum class AnswerKind { button, invalid };
struct ParsedAnswer {
    AnswerKind kind = AnswerKind::invalid;
    int index = -1;
};
ParsedAnswer parse_terminal_answer(std::string_view line, const std::vector<std::string>& buttons);

// The button answered, asked again after an answer that names none; `default_choice` when the
// input ends (Ctrl+D) or Ctrl+C interrupts the wait, as when a dialog is dismissed.
int ask_choice_on_terminal(TerminalUi& terminal, const std::optional<std::string>& heading, const std::string& text,
                           const std::vector<std::string>& buttons, int default_choice);

// The path typed at the prompt, asked again until it names an existing file; "" for an empty
// answer or the end of input. A relative path is read from `start_folder` (the launcher's own
// current folder is the data folder by then) and comes back joined to it.
std::string choose_disc_image_on_terminal(TerminalUi& terminal, const std::filesystem::path& start_folder);

}  // namespace vorn
