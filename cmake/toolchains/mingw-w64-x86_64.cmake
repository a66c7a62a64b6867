# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DQX_MINGW_PREFIX=<prefix of the cross-built libpng and libjpeg> ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(qx_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${qx_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${qx_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${qx_triple}-windres)
set(CMAKE_AR ${qx_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${qx_triple}-ranlib CACHE FILEPATH "")

# The prefix travels into try_compile projects through the environment.
if(QX_MINGW_PREFIX)
  set(ENV{QX_MINGW_PREFIX} "${QX_MINGW_PREFIX}")
elseif(DEFINED ENV{QX_MINGW_PREFIX})
  set(QX_MINGW_PREFIX "$ENV{QX_MINGW_PREFIX}")
else()
  set(QX_MINGW_PREFIX "$ENV{HOME}/.cache/qx5t/mingw-w64")
  set(ENV{QX_MINGW_PREFIX} "${QX_MINGW_PREFIX}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${qx_triple} "${QX_MINGW_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Debian's JUCE configuration (modules, CMake functions, the native juceaide)
# lives on the build machine, outside the roots and under its multiarch folder,
# which a Windows target does not search by itself.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
file(GLOB qx_host_cmake_dirs LIST_DIRECTORIES true /usr/lib/*-linux-gnu/cmake)
list(APPEND CMAKE_PREFIX_PATH ${qx_host_cmake_dirs})

# Everything links the C and C++ run-times and winpthreads statically, so the
# module and the test host need no DLLs beside the system's own.
set(qx_static "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${qx_static}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${qx_static}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${qx_static}")
# Release binaries ship without their symbol tables.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")
