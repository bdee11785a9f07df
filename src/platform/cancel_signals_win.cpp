#include "platform/cancel_signals.h"

#include <array>
#include <atomic>
#include <csignal>

namespace vorn {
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
