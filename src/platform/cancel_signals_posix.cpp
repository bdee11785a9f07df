#include "platform/cancel_signals.h"

#include <signal.h>

#include <array>
#include <atomic>

namespace vorn {
namespace {

constexpr std::array<int, 3> kWatchedSignals = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> g_received{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

std::array<struct sigaction, kWatchedSignals.size()> g_previous{};
struct sigaction g_previous_pipe {};

void note_signal(int) { g_received.store(true); }

}  // namespace

CancelSignalWatch::CancelSignalWatch() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        sigaction(kWatchedSignals[i], &action, &g_previous[i]);
    }
    // A reader of standard output that went away (`--prepare | head -1`) must not end the
    // launcher either: writing then fails instead.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &g_previous_pipe);
}

CancelSignalWatch::~CancelSignalWatch() {
    sigaction(SIGPIPE, &g_previous_pipe, nullptr);
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        sigaction(kWatchedSignals[i], &g_previous[i], nullptr);
    }
}

bool cancel_signal_received() { return g_received.load(); }

}  // namespace vorn
