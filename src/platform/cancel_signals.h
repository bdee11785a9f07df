#pragma once
// Turning the signals that would end the launcher (Ctrl+C, a closed terminal, the end of a
// session, kill's default) into a request to stop, while a child job runs that must be ended
// first. Outside such a watch the signals keep their usual effect.

namespace vorn {

class CancelSignalWatch {
public:
    // Catches SIGINT and SIGTERM (and SIGHUP on POSIX, SIGBREAK on Windows) until destroyed,
    // then restores what was there before. On POSIX SIGPIPE is ignored meanwhile.
    CancelSignalWatch();
    ~CancelSignalWatch();
    CancelSignalWatch(const CancelSignalWatch&) = delete;
    CancelSignalWatch& operator=(const CancelSignalWatch&) = delete;
};

// Whether one of those signals arrived during a watch. Never cleared.
bool cancel_signal_received();

}  // namespace vorn
