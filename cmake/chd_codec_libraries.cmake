# The codec libraries of the CHD decoder as targets vorn::zlib, vorn::lzma, vorn::zstd and
# vorn::flac: Debian's packages natively, the static mingw builds of scripts/setup.sh (found through
# CMAKE_FIND_ROOT_PATH) on Windows, where the executable must not need their DLLs.
include_guard(GLOBAL)
find_package(PkgConfig QUIET)

# Uses the package's CMake configuration when it installed one, else its pkg-config file.
function(vorn_codec_library alias package config_targets pkg_module)
  find_package(${package} CONFIG QUIET)
  foreach(candidate IN LISTS config_targets)
    if(TARGET ${candidate})
      add_library(${alias} INTERFACE IMPORTED GLOBAL)
      target_link_libraries(${alias} INTERFACE ${candidate})
      return()
    endif()
  endforeach()
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(vorn_pc_${package} QUIET IMPORTED_TARGET GLOBAL ${pkg_module})
  endif()
  if(NOT TARGET PkgConfig::vorn_pc_${package})
    message(FATAL_ERROR "${package} not found: run scripts/setup.sh")
  endif()
  add_library(${alias} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(${alias} INTERFACE PkgConfig::vorn_pc_${package})
endfunction()

if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
  set(vorn_zstd_targets zstd::libzstd_static)
else()
  set(vorn_zstd_targets zstd::libzstd_shared zstd::libzstd_static)
endif()
find_package(ZLIB REQUIRED)
add_library(vorn::zlib INTERFACE IMPORTED GLOBAL)
target_link_libraries(vorn::zlib INTERFACE ZLIB::ZLIB)
vorn_codec_library(vorn::lzma liblzma liblzma::liblzma liblzma)
vorn_codec_library(vorn::zstd zstd "${vorn_zstd_targets}" libzstd)
vorn_codec_library(vorn::flac FLAC FLAC::FLAC flac)
if(WIN32)
  # libFLAC's pkg-config file does not say that the library is static; without this its headers
  # declare DLL imports.
  target_compile_definitions(vorn::flac INTERFACE FLAC__NO_DLL)
endif()
