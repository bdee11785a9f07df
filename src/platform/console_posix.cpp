#include "platform/console.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

void attach_parent_console() {}

void use_binary_standard_streams() {}

StreamKind standard_stream_kind(StandardStream stream) {
    const int fd = stream == StandardStream::input    ? STDIN_FILENO
                   : stream == StandardStream::output ? STDOUT_FILENO
                                                      : STDERR_FILENO;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return StreamKind::none;
    }
    if (isatty(fd) != 0) {
        return StreamKind::terminal;
    }
    if (S_ISREG(info.st_mode)) {
        return StreamKind::file;
    }
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
        return StreamKind::pipe;
    }
    return StreamKind::other;
}

}  // namespace vorn
