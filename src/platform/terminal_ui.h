#pragma once
// The terminal the launcher was started from, for its text presentation of the progress window
// and the dialogs where the system has no windows of its own.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

class TerminalUi {
public:
    virtual ~TerminalUi() = default;
    // The terminal's width in columns (80 when it does not say).
    virtual int columns() = 0;
    // Writes the bytes to standard error, the terminal.
    virtual void write(std::string_view text) = 0;
    // While on, Ctrl+C no longer ends the process but is noted for take_interrupt.
    virtual void catch_interrupts(bool on) = 0;
    // Whether Ctrl+C was pressed since the last call.
    virtual bool take_interrupt() = 0;
    // Whether answers can be read: standard input is a terminal too.
    virtual bool can_read() = 0;
    // One line from standard input without its line end; nothing at the end of input, on an
    // error or when Ctrl+C interrupts the wait. That Ctrl+C is the answer: take_interrupt does
    // not report it afterwards.
    virtual std::optional<std::string> read_line() = 0;
};

// The terminal on standard error, or null when standard error is not a terminal or the system
// shows windows instead. Ctrl+C is noted process-wide, so one exists at a time.
std::unique_ptr<TerminalUi> create_terminal_ui();

}  // namespace vorn
