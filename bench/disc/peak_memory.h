#pragma once
// The peak resident memory of this process so far, in KiB: what the extraction benchmark reports
// beside its time, natively and under Wine.
#include <cstdint>

std::uint64_t peak_resident_kib();
