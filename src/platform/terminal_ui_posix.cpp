#include "platform/terminal_ui.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace vorn {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void note_interrupt(int) { g_interrupted = 1; }

class PosixTerminal final : public TerminalUi {
public:
    PosixTerminal() = default;
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;
    ~PosixTerminal() override { catch_interrupts(false); }

    int columns() override {
        winsize size{};
        if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
            return size.ws_col;
        }
        return 80;
    }

    void write(std::string_view text) override {
        while (!text.empty()) {
            const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return;
            }
            text.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    void catch_interrupts(bool on) override {
        if (on == catching_) {
            return;
        }
        struct sigaction action {};
        if (on) {
            action.sa_handler = note_interrupt;
            sigemptyset(&action.sa_mask);
            action.sa_flags = 0;  // no SA_RESTART: a read waiting for an answer ends at Ctrl+C
            sigaction(SIGINT, &action, &previous_);
        } else {
            sigaction(SIGINT, &previous_, nullptr);
        }
        catching_ = on;
    }

    bool take_interrupt() override {
        const bool interrupted = g_interrupted != 0;
        g_interrupted = 0;
        return interrupted;
    }

    bool can_read() override { return isatty(STDIN_FILENO) != 0; }

    std::optional<std::string> read_line() override {
        // A Ctrl+C that ends the wait answers the prompt and nothing else: it is taken here, so
        // that the next take_interrupt does not turn it into a cancel. One pressed before the
        // prompt, while the work ran, stays noted.
        const std::sig_atomic_t noted_before = g_interrupted;
        std::string line;
        char c = 0;
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, &c, 1);
            if (got < 0 && errno == EINTR && g_interrupted != 0) {
                g_interrupted = noted_before;
                return std::nullopt;
            }
            if (got <= 0) {
                return std::nullopt;  // end of input or an error
            }
            if (c == '\n') {
                return line;
            }
            line += c;
        }
    }

private:
    bool catching_ = false;
    struct sigaction previous_ {};
};

}  // namespace

std::unique_ptr<TerminalUi> create_terminal_ui() {
    if (isatty(STDERR_FILENO) == 0) {
        return nullptr;
    }
    return std::make_unique<PosixTerminal>();
}

}  // namespace vorn
