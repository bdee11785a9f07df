#pragma once
// The one place that includes <windows.h>. The build defines WIN32_LEAN_AND_MEAN, NOMINMAX and
// UNICODE for every Windows translation unit, so only the W forms of the API are reachable.
#include <windows.h>
