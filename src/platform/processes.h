#pragma once
// Processes: starting a program and waiting for it, as the launcher starts the game and copies of
// itself, and what the running process knows about itself (its executable, its command line, the
// processors it may use, its power throttling). A child held in a job is in platform/jobs.h.
#include "platform/unique_handle.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

// One argument of a command, as UTF-8. A Windows command line carries it quoted, unless it is
// one of the launcher's own fixed option words that a child has always been given bare (the
// game's --data-dir).
struct CommandArgument {
    // Implicit, so that a list of texts is a list of quoted arguments.
    CommandArgument(std::string argument) : text(std::move(argument)) {}
    CommandArgument(const char* argument) : text(argument) {}
    static CommandArgument bare(std::string word) {
        CommandArgument argument(std::move(word));
        argument.quoted = false;
        return argument;
    }
    friend bool operator==(const CommandArgument&, const CommandArgument&) = default;

    std::string text;
    bool quoted = true;
};

// What to start: the program, its arguments after its own path, and the folder it runs in. The
// child gets the launcher's environment as it stands. POSIX executes the argument vector;
// Windows passes flatten_windows_command_line of it to CreateProcessW, which leaves the
// splitting to the child, with a program or folder too long for CreateProcessW in its short form.
struct ProcessCommand {
    std::filesystem::path program;
    std::vector<CommandArgument> arguments;
    std::filesystem::path folder;
};

// One argument quoted for a Windows command line: the exact inverse of CommandLineToArgvW for
// it. The text goes between double quotes, with each backslash doubled only where the splitter
// would read it as an escape (before a quote and at the end) and a backslash before each quote.
// The rule works on code units, so the UTF-8 and UTF-16 forms quote the same text alike.
std::string quote_argument(std::string_view text);
std::u16string quote_argument(std::u16string_view text);

// The one place a command becomes a Windows command line (UTF-8): the program's path and then
// every argument, each quoted (bare ones as they are), separated by one space.
std::string flatten_windows_command_line(const ProcessCommand& command);

// Why a start failed: the system's error number, and what the callers distinguish in it.
struct StartFailure {
    unsigned long code = 0;
    bool bad_format = false;     // not an executable of this system (ERROR_BAD_EXE_FORMAT, ENOEXEC)
    bool access_denied = false;  // refused, as an antivirus does (access denied, virus infected)
};

// A child process of this system: a Windows process handle, or the POSIX process id. Closing
// one leaves the process running on its own; a POSIX child that was never waited for is reaped by
// the system when the launcher ends.
struct ChildProcessTraits : IntegerHandleTraits {
    static void close(handle_type handle) noexcept;
};

// Whether a child started by ChildProcess shares the launcher's output where a script has
// redirected it to a file or a pipe.
enum class RedirectedOutput { not_shared, shared };

class ChildProcess {
public:
    // Starts the command. With RedirectedOutput::shared, a standard output that goes to a file or
    // a pipe is handed to the child with standard error (or, when that is closed, standard output
    // again) and standard input; otherwise no handles are passed. POSIX children always inherit
    // the descriptors, and with RedirectedOutput::shared a closed standard error becomes the
    // redirected output.
    static ChildProcess start(const ProcessCommand& command, RedirectedOutput output, StartFailure& failure);

    [[nodiscard]] bool started() const { return process_.valid(); }
    // Lets the child bring its window to the front (nothing to do on POSIX).
    void allow_set_foreground() const;
    // Waits without a time limit and returns the exit code; a POSIX child ended by a signal
    // gives 128 plus its number, as shells do.
    int wait();
    void close() { process_.reset(); }

private:
    UniqueHandle<ChildProcessTraits> process_;
    unsigned long id_ = 0;
};

// The full path of the running executable; empty when it cannot be read.
std::filesystem::path own_executable_path();

// Whether another file can be renamed over the file of a running program in one step: POSIX
// replaces the name and lets the program run on. Windows refuses to replace or delete that file,
// but lets it be renamed, so there it must first be moved out of the way.
bool running_program_file_can_be_replaced();

// The process's arguments without the program name, as UTF-8 texts. On Windows they come from
// the wide command line split by CommandLineToArgvW (argc and argv are ignored); elsewhere
// argv is used. An unreadable command line yields an empty list.
std::vector<std::string> command_line_arguments(int argc, char** argv);

// The number of processors the process may run on: its affinity, which a container or a
// launcher like taskset may narrow to fewer than the machine has. 0 when unknown.
unsigned usable_processor_count();

// The number of logical processors of every processor group; 0 when unknown.
unsigned logical_processor_count();

// Keeps the launcher itself out of power throttling while it prepares the game, so the progress
// window and the pipe polling run at full speed on a laptop. Returns 0 when done, else the
// system's error number. POSIX has no such throttling: 0.
unsigned long set_own_high_qos();

// Where the process looks for the DLLs it loads by name. A downloaded executable sits in a folder
// anyone may have written to (Downloads, an unpacked archive), so it takes system DLLs from the
// system folder only, never from its own folder or the current one: this limits every later load
// by name, the delay-loaded imports included, to the system folder. Call it before anything loads
// a DLL. POSIX has no such search: nothing to do.
void restrict_dll_search_to_system_folder();

// The file name of the program `stem` on this system: "node.exe" on Windows is "node" elsewhere.
std::string executable_file_name(std::string_view stem);

}  // namespace vorn
