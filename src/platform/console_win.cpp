#include "platform/console.h"

#include "platform/win/support.h"

#include <fcntl.h>
#include <io.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace vorn {
namespace {

bool is_valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

}  // namespace

void use_binary_standard_streams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void attach_parent_console() {
    if (is_valid(GetStdHandle(STD_OUTPUT_HANDLE))) {
        use_binary_standard_streams();
        return;  // redirected to a file or a pipe, which the C streams already use
    }
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;  // started from Explorer: output goes nowhere
    }
    FILE* stream = nullptr;
    freopen_s(&stream, "CONOUT$", "w", stdout);
    freopen_s(&stream, "CONOUT$", "w", stderr);
    use_binary_standard_streams();
}

StreamKind standard_stream_kind(StandardStream stream) {
    const DWORD id = stream == StandardStream::input    ? STD_INPUT_HANDLE
                     : stream == StandardStream::output ? STD_OUTPUT_HANDLE
                                                        : STD_ERROR_HANDLE;
    const HANDLE handle = GetStdHandle(id);
    if (!is_valid(handle)) {
        return StreamKind::none;
    }
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK:
            return StreamKind::file;
        case FILE_TYPE_PIPE:
            return StreamKind::pipe;
        case FILE_TYPE_CHAR:
            return StreamKind::terminal;
        default:
            return StreamKind::other;
    }
}

namespace {

// The C run time turns Ctrl+C and Ctrl+Break on the attached console into SIGINT and SIGBREAK.
constexpr std::array<int, 3> kWatchedSignals = {SIGINT, SIGTERM, SIGBREAK};

using Handler = void (*)(int);
std::array<Handler, kWatchedSignals.size()> g_previous{};

std::atomic<bool> g_received{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void note_signal(int signal_number) {
    g_received.store(true);
    // The run time resets the handler before calling it.
    std::signal(signal_number, note_signal);
}

}  // namespace

CancelSignalWatch::CancelSignalWatch() {
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        g_previous[i] = std::signal(kWatchedSignals[i], note_signal);
    }
}

CancelSignalWatch::~CancelSignalWatch() {
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        if (g_previous[i] != SIG_ERR) {
            std::signal(kWatchedSignals[i], g_previous[i]);
        }
    }
}

bool cancel_signal_received() { return g_received.load(); }

}  // namespace vorn
