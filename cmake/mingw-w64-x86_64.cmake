# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix thread model, which gives
# std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The mingw builds of liblzma, libzstd, libFLAC and GoogleTest that scripts/setup.sh makes.
set(VORN_MINGW_PREFIX "" CACHE PATH "Prefix of the project's mingw-built dependencies")
if(VORN_MINGW_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${VORN_MINGW_PREFIX}")
endif()
