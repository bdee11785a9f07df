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

void note_signal(int) { g_received.store(true); }

}  // namespace

CancelSignalWatch::CancelSignalWatch() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        sigaction(kWatchedSignals[i], &action, &g_previous[i]);
    }
}

CancelSignalWatch::~CancelSignalWatch() {
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
        sigaction(kWatchedSignals[i], &g_previous[i], nullptr);
    }
}

bool cancel_signal_received() { return g_received.load(); }

}  // namespace vorn
