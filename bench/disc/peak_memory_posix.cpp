#include "peak_memory.h"

#include <sys/resource.h>

std::uint64_t peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux counts ru_maxrss in KiB.
    return static_cast<std::uint64_t>(usage.ru_maxrss);
}
