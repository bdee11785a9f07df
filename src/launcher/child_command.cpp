#include "launcher/child_command.h"

#include "core/quote_argument.h"
#include "platform/text.h"

namespace vorn {
namespace {

void append_quoted(ProcessCommand& command, const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        command.command_line += ' ';
        command.command_line += quote_argument(argument);
        command.arguments.push_back(argument);
    }
}

}  // namespace

ProcessCommand game_command(const std::filesystem::path& exe, const std::filesystem::path& data_path,
                            const std::vector<std::string>& game_args) {
    const std::string data_text = path_to_utf8(data_path);
    ProcessCommand command{exe, quote_argument(path_to_utf8(exe)), {"--data-dir", data_text}};
    command.command_line += " --data-dir ";
    command.command_line += quote_argument(data_text);
    append_quoted(command, game_args);
    return command;
}

ProcessCommand launcher_copy_command(const std::filesystem::path& exe, const std::vector<std::string>& launcher_args) {
    ProcessCommand command{exe, quote_argument(path_to_utf8(exe)), {}};
    append_quoted(command, launcher_args);
    return command;
}

}  // namespace vorn
