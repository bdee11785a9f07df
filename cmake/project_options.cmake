# Settings every target of the project shares: warnings, the static Windows runtime.

function(vorn_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wnon-virtual-dtor -Wold-style-cast)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports impossible overlaps inside std::string's own inlined copies at -O2 and
    # above (its bug 105329); the warning says nothing about the project's code there.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(VORN_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A static library of one subsystem: vorn_library(NAME SOURCES... [DEPENDS libs...]).
function(vorn_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  vorn_target_defaults(${name})
endfunction()

if(WIN32)
  # One self-contained executable: no libstdc++, libgcc or winpthread DLLs beside it.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # The C99 printf of mingw, so that the log formats with %zu and %llu print the same everywhere.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 __USE_MINGW_ANSI_STDIO=1)
  # The same sources give the same executable wherever they are checked out and whenever they
  # are built: paths in file names and debug information relative to the source folder (the
  # build folders are below it), and no link time in the headers (objcopy, which strips a
  # release, writes SOURCE_DATE_EPOCH there instead, as the compilers take their dates from it).
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
  # The prefix of the mingw-built libraries may be a link to another checkout's (the release
  # check's clone shares this one's), and the paths that reach the compiler name it both ways:
  # both get one fixed name. A later map wins where two match.
  if(VORN_MINGW_PREFIX)
    file(REAL_PATH "${VORN_MINGW_PREFIX}" vorn_mingw_prefix_real)
    add_compile_options(-ffile-prefix-map=${VORN_MINGW_PREFIX}=mingw-prefix
                        -ffile-prefix-map=${vorn_mingw_prefix_real}=mingw-prefix)
  endif()
  add_link_options(-Wl,--no-insert-timestamp)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_system_libraries.cmake)
endif()

# A release strips what it ships: vorn_strip_binary(TARGET [DEBUG_FILE path]) after each link,
# when VORN_STRIP_BINARIES is on. The sizes go to <build>/binary-sizes/<target>.txt.
option(VORN_STRIP_BINARIES "Strip the shipped executables after linking" OFF)
# objcopy writes SOURCE_DATE_EPOCH into the header of what it strips. The value of the configure
# step is used, and kept in a file the stripped targets link after, so that a new commit's time
# reaches a binary whose sources did not change.
set(VORN_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}" CACHE STRING "Time stamp of stripped binaries (seconds since 1970)")
if(VORN_STRIP_BINARIES)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/source-date-epoch.txt CONTENT "${VORN_SOURCE_DATE_EPOCH}\n")
endif()
function(vorn_strip_binary target)
  cmake_parse_arguments(ARG "" "DEBUG_FILE" "" ${ARGN})
  if(NOT VORN_STRIP_BINARIES)
    return()
  endif()
  set(debug_argument)
  if(ARG_DEBUG_FILE)
    set(debug_argument -DDEBUG_FILE=${ARG_DEBUG_FILE})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DBINARY=$<TARGET_FILE:${target}>
            -DSIZE_RECORD=${CMAKE_BINARY_DIR}/binary-sizes/${target}.txt
            -DSOURCE_DATE_EPOCH=${VORN_SOURCE_DATE_EPOCH} ${debug_argument}
            -P ${PROJECT_SOURCE_DIR}/cmake/strip_binary.cmake
    VERBATIM)
  # A changed way of stripping, or another time stamp, links again, so that no binary stays
  # stripped the old way.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/strip_binary.cmake
    ${CMAKE_BINARY_DIR}/source-date-epoch.txt)
endfunction()
