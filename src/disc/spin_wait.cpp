#include "disc/spin_wait.h"

#include <thread>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vorn {

bool spinning_pays() {
    static const bool pays = std::thread::hardware_concurrency() >= 4;
    return pays;
}

void cpu_relax() {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
    _mm_pause();
#endif
}

}  // namespace vorn
