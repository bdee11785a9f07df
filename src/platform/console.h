#pragma once
// The launcher's standard streams: attaching to the console it was started from, and what each
// standard stream is connected to.

namespace vorn {

// When standard output is not already redirected, attaches to the parent process's console (if
// it has one) and reopens standard output and standard error onto it. Nothing to do on POSIX.
void attach_parent_console();

// Makes standard output and standard error write their bytes as given: the launcher's texts end
// lines with LF alone, and Windows' text mode would turn each into CR LF.
void use_binary_standard_streams();

enum class StandardStream { input, output, error };
enum class StreamKind { none, terminal, file, pipe, other };

StreamKind standard_stream_kind(StandardStream stream);

}  // namespace vorn
