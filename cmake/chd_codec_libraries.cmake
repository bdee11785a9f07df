# The codec libraries of the CHD decoder as targets vorn::zlib, vorn::deflate (libdeflate, also
# for CSO blocks), vorn::lzma, vorn::zstd and vorn::flac, LZ4 (the blocks of ZSO and CSO v2
# images) as vorn::lz4, and ISA-L (the streaming inflate of gzip'd images) as vorn::isal:
# Debian's packages natively, the static mingw builds of scripts/setup.sh (found through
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
  set(vorn_lz4_targets LZ4::lz4_static)
else()
  set(vorn_zstd_targets zstd::libzstd_shared zstd::libzstd_static)
  set(vorn_lz4_targets LZ4::lz4_shared LZ4::lz4_static)
endif()
find_package(ZLIB REQUIRED)
add_library(vorn::zlib INTERFACE IMPORTED GLOBAL)
target_link_libraries(vorn::zlib INTERFACE ZLIB::ZLIB)
vorn_codec_library(vorn::lzma liblzma liblzma::liblzma liblzma)
vorn_codec_library(vorn::zstd zstd "${vorn_zstd_targets}" libzstd)
vorn_codec_library(vorn::flac FLAC FLAC::FLAC flac)
vorn_codec_library(vorn::lz4 lz4 "${vorn_lz4_targets}" liblz4)
if(WIN32)
  # libdeflate's Makefile build installs neither a CMake configuration nor, for mingw, a
  # pkg-config file.
  find_library(vorn_deflate_library NAMES libdeflate.a REQUIRED)
  find_path(vorn_deflate_include libdeflate.h REQUIRED)
  add_library(vorn::deflate STATIC IMPORTED GLOBAL)
  set_target_properties(vorn::deflate PROPERTIES IMPORTED_LOCATION ${vorn_deflate_library}
                                                 INTERFACE_INCLUDE_DIRECTORIES ${vorn_deflate_include})
else()
  vorn_codec_library(vorn::deflate libdeflate libdeflate::libdeflate_static libdeflate)
endif()
if(WIN32)
  # ISA-L's Makefile build installs neither a CMake configuration nor a pkg-config file.
  find_library(vorn_isal_library NAMES libisal.a REQUIRED)
  find_path(vorn_isal_include isa-l/igzip_lib.h REQUIRED)
  add_library(vorn::isal STATIC IMPORTED GLOBAL)
  set_target_properties(vorn::isal PROPERTIES IMPORTED_LOCATION ${vorn_isal_library}
                                              INTERFACE_INCLUDE_DIRECTORIES ${vorn_isal_include})
else()
  vorn_codec_library(vorn::isal libisal "" libisal)
endif()
if(WIN32)
  # The CMake configuration of lz4's static build names its library but not its headers.
  find_path(vorn_lz4_include lz4.h REQUIRED)
  target_include_directories(vorn::lz4 INTERFACE ${vorn_lz4_include})
endif()
if(WIN32)
  # libFLAC's pkg-config file does not say that the library is static; without this its headers
  # declare DLL imports.
  target_compile_definitions(vorn::flac INTERFACE FLAC__NO_DLL)
endif()
