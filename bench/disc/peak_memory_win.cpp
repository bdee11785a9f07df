#include "peak_memory.h"

#include "platform/win/support.h"

#include <psapi.h>

// Under Wine the peak working set is the Unix process's, so Wine's own memory is in it.
std::uint64_t peak_resident_kib() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
        return 0;
    }
    return counters.PeakWorkingSetSize / 1024;
}
