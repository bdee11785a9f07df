#include "core/output.h"

#include "core/launcher_state.h"

#include <cstdarg>
#include <cstdio>

namespace vorn {
namespace {

ErrorDialog g_error_dialog = nullptr;

}  // namespace

void log_line(const char* format, ...) {
    if (!launcher_state().log_enabled) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fflush(stderr);
}

void report_error(const std::string& message) {
    std::fprintf(stderr, "VORN-Cairn2: %s\n", message.c_str());
    std::fflush(stderr);
    if (launcher_state().windows_suppressed || g_error_dialog == nullptr) {
        return;
    }
    g_error_dialog(message);
}

void set_error_dialog(ErrorDialog dialog) { g_error_dialog = dialog; }

}  // namespace vorn
