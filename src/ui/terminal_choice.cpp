#include "ui/terminal_choice.h"

#include "platform/text.h"
#include "ui/native_dialogs.h"
#include "ui/terminal_text.h"

#include <charconv>
#include <filesystem>

namespace vorn {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

void append_wrapped(std::string& out, std::string_view text, int columns) {
    for (const std::string& line : wrap_for_terminal(text, columns)) {
        out += line;
        out += '\n';
    }
}

}  // namespace

std::string terminal_question(const std::optional<std::string>& heading, const std::string& text,
                              const std::vector<std::string>& buttons, int columns) {
    const int width = columns > 1 ? columns - 1 : 1;
    std::string out = "\n";
    if (heading) {
        append_wrapped(out, *heading, width);
        out += '\n';
    }
    append_wrapped(out, text, width);
    if (buttons.empty()) {
        return out;
    }
    out += '\n';
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        out += "  " + std::to_string(i + 1) + ") " + buttons[i] + "\n";
    }
    out += "Choose 1-" + std::to_string(buttons.size()) + " [1]: ";  // Enter alone presses button 1
    return out;
}

ParsedAnswer parse_terminal_answer(std::string_view line, const std::vector<std::string>& buttons) {
    line = trimmed(line);
    if (line.empty()) {
        return {AnswerKind::button, 0};  // Enter alone presses the default button, the first
    }
    int number = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
    if (error == std::errc() && end == line.data() + line.size() && number >= 1 &&
        static_cast<std::size_t>(number) <= buttons.size()) {
        return {AnswerKind::button, number - 1};
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (equal_ascii_folded(line, buttons[i])) {
            return {AnswerKind::button, static_cast<int>(i)};
        }
    }
    return {AnswerKind::invalid, -1};
}

int ask_choice_on_terminal(TerminalUi& terminal, const std::optional<std::string>& heading, const std::string& text,
                           const std::vector<std::string>& buttons, int default_choice) {
    terminal.write(terminal_question(heading, text, buttons, terminal.columns()));
    if (buttons.empty()) {
        return default_choice;  // nothing to choose from
    }
    for (;;) {
        const std::optional<std::string> line = terminal.read_line();
        if (!line) {
            terminal.write("\n");
            return default_choice;  // end of input or Ctrl+C: dismissed
        }
        const ParsedAnswer answer = parse_terminal_answer(*line, buttons);
        if (answer.kind == AnswerKind::button) {
            return answer.index;
        }
        terminal.write("Please answer with a number from 1 to " + std::to_string(buttons.size()) + ": ");
    }
}

std::string choose_disc_image_on_terminal(TerminalUi& terminal, const std::filesystem::path& start_folder) {
    terminal.write(std::string("\n") + kDiscImagePickerTitle + "\n" + kDiscImageFilterName +
                   " or any file; an empty line cancels.\nPath: ");
    for (;;) {
        const std::optional<std::string> line = terminal.read_line();
        const std::string_view answer = line ? trimmed(*line) : std::string_view();
        if (answer.empty()) {
            if (!line) {
                terminal.write("\n");
            }
            return {};
        }
        const std::filesystem::path chosen = start_folder / path_from_utf8(answer);
        std::error_code error;
        if (std::filesystem::is_regular_file(chosen, error)) {
            return path_to_utf8(chosen);
        }
        terminal.write("No such file. Path: ");
    }
}

}  // namespace vorn
