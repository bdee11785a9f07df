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
  add_link_options(-Wl,--no-insert-timestamp)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_system_libraries.cmake)
endif()

