# The Windows x64 build, cross-compiled with mingw-w64 (see
# cmake/toolchains/mingw-w64-x86_64.cmake). Only the plug-in and the test host
# are built for the target; the build-time generators of the embedded assets
# run on the build machine, in a native build tree of the same sources.
# QX_TARGET_PATH_PREFIX goes before an absolute path of the build machine that
# a test hands to a program of the target (a compiled-in path, an argument):
# nothing natively; under Wine, which shows the build machine's root as drive
# Z:, "Z:".
#
# QX5T_VST3_HOSTING_PATH is what a test hands to JUCE's VST3 hosting in its own
# process: the bundle folder on Linux; on Windows, where JUCE takes the module
# inside the bundle, that module.
if(NOT (CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Windows"))
  set(QX_TARGET_PATH_PREFIX "")
  set(QX5T_VST3_HOSTING_PATH "$<TARGET_FILE_DIR:QX5T>/VST3/QX-5T.vst3")
  return()
endif()
set(QX_TARGET_PATH_PREFIX "Z:")
set(QX5T_VST3_HOSTING_PATH "Z:$<TARGET_FILE:QX5T_VST3>")

set(QX_NATIVE_BUILD_DIR "${CMAKE_SOURCE_DIR}/build" CACHE PATH
  "Native build tree of the same sources, whose generators make the embedded assets")
include("${CMAKE_CURRENT_LIST_DIR}/NativeAssets.cmake")

# Debian's JUCE strips its bundled FLAC and Ogg Vorbis codecs, and nothing here
# reads or writes those formats: leave them out rather than cross-build them.
add_compile_definitions(JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)

# Programs built for the target run under Wine: CTest, and the test discovery
# of GoogleTest, go through this launcher. Its prefix lives in the build tree.
set(QX_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH "Wine prefix the tests run in")
find_program(QX_WINE wine)
if(QX_WINE)
  set(QX_WINE_LAUNCHER "${CMAKE_BINARY_DIR}/wine-run.sh")
  file(CONFIGURE OUTPUT "${QX_WINE_LAUNCHER}" @ONLY CONTENT [[#!/bin/sh
# Runs a Windows program of this build under Wine, quietly, in the build's prefix.
export WINEPREFIX="@QX_WINE_PREFIX@"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
# Now and then, with several programs starting at once, a Wine start fails
# before the program runs: a non-zero exit with nothing written. Such a run of
# one of this build's programs is tried again (three times in all); a program
# that ran always writes something, so a real failure is never retried. Wine's
# own tools (wineboot, reg) run as they are, their output never held in a pipe
# that a service process they start could keep open.
case "$1" in
  *.exe) ;;
  *) exec "@QX_WINE@" "$@" ;;
esac
try=0
while :; do
  try=$((try + 1))
  out=$("@QX_WINE@" "$@")
  status=$?
  if [ "$status" -eq 0 ] || [ -n "$out" ] || [ "$try" -ge 3 ]; then
    [ -z "$out" ] || printf '%s\n' "$out"
    exit "$status"
  fi
done
]])
  file(CHMOD "${QX_WINE_LAUNCHER}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${QX_WINE_LAUNCHER}")
endif()

# GoogleTest for the target, built from the sources Debian's googletest ships
# (the installed libraries are the build machine's). FindGTest takes a
# configuration file first, so GTest_DIR points at one that adds the sources.
if(QX_BUILD_TESTS)
  set(QX_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
  set(qx_gtest_config_dir "${CMAKE_BINARY_DIR}/gtest-config")
  file(CONFIGURE OUTPUT "${qx_gtest_config_dir}/GTestConfig.cmake" @ONLY CONTENT [[
if(NOT TARGET GTest::gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory("@QX_GTEST_SOURCE_DIR@" "@CMAKE_BINARY_DIR@/googletest" EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
endif()
set(GTest_FOUND TRUE)
]])
  set(GTest_DIR "${qx_gtest_config_dir}" CACHE PATH "GoogleTest configuration for the target" FORCE)
endif()

# `qx_windows_checks` builds what the Windows checks need and nothing more:
# the bundle, the programs of the tools named in QX_WINDOWS_TOOLS, those of
# the test groups configured (QX_TEST_GROUPS) and the targets listed in the
# global property QX_WINDOWS_CHECK_DEPENDS. Generators, benches and other
# tools are left out: the generators run in the native tree.
set(QX_WINDOWS_TOOLS "host" CACHE STRING "Folders under tools/ whose programs are built for Windows")

function(qx_add_windows_checks_target)
  set(programs)
  foreach(tool IN LISTS QX_WINDOWS_TOOLS)
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/tools/${tool}" AND EXISTS "${CMAKE_SOURCE_DIR}/tools/${tool}/CMakeLists.txt")
      qx_collect_executables("${CMAKE_SOURCE_DIR}/tools/${tool}" found)
      list(APPEND programs ${found})
    endif()
  endforeach()
  if(QX_BUILD_TESTS)
    qx_collect_executables("${CMAKE_SOURCE_DIR}/tests" found)
    list(APPEND programs ${found})
  endif()
  get_property(extra GLOBAL PROPERTY QX_WINDOWS_CHECK_DEPENDS)
  add_custom_target(qx_windows_checks)
  add_dependencies(qx_windows_checks QX5T_VST3 ${programs} ${extra})
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL qx_add_windows_checks_target)
