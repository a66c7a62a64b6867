# Sanitizer builds: QX_SANITIZE names the runtime checks compiled into every
# target of the tree, as a comma-separated list for -fsanitize=:
#   ""                   none (the default)
#   "address,undefined"  memory errors, leaks and undefined behaviour
#   "thread"             data races (it cannot be combined with address)
# A sanitizer tree may take the embedded assets from a native tree
# (-DQX_NATIVE_BUILD_DIR=<tree>) instead of building and running generators of
# its own. scripts/test.sh builds and runs both passes.
set(QX_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address,undefined or thread")
set_property(CACHE QX_SANITIZE PROPERTY STRINGS "" "address,undefined" "thread")

# An older cache holds the former on/off switch, which meant address and
# undefined.
if(QX_SANITIZE MATCHES "^(ON|TRUE|YES|1)$")
  set(QX_SANITIZE "address,undefined")
elseif(QX_SANITIZE MATCHES "^(OFF|FALSE|NO|0)$")
  set(QX_SANITIZE "")
endif()
if(QX_SANITIZE STREQUAL "")
  return()
endif()

string(REPLACE "," ";" qx_sanitizers "${QX_SANITIZE}")
foreach(sanitizer IN LISTS qx_sanitizers)
  if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
    message(FATAL_ERROR "QX_SANITIZE: unknown sanitizer '${sanitizer}' (address, undefined or thread)")
  endif()
endforeach()
if("thread" IN_LIST qx_sanitizers AND "address" IN_LIST qx_sanitizers)
  message(FATAL_ERROR "QX_SANITIZE: thread and address cannot be combined")
endif()
if(CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "QX_SANITIZE: sanitizer builds are native builds")
endif()

# RelWithDebInfo, the build type of a sanitizer tree, at -O1 with line tables
# only: reports name file and line, and the tree builds a third faster than
# at -O2 with full debug information.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")

# Every report stops the program, whatever the run-time options say.
add_compile_options(-fsanitize=${QX_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=${QX_SANITIZE})

if("address" IN_LIST qx_sanitizers AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # JUCE opens libX11 at run time and closes it when its windowing shuts down;
  # what Xlib's own globals held then looks leaked to LeakSanitizer, and frames
  # of a closed library cannot be named in a suppression. Every program of
  # this tree links the library, so it stays loaded until the program ends.
  add_link_options("LINKER:--push-state,--no-as-needed" "-lX11" "LINKER:--pop-state")
endif()

if(DEFINED QX_NATIVE_BUILD_DIR AND NOT QX_NATIVE_BUILD_DIR STREQUAL "")
  get_filename_component(QX_NATIVE_BUILD_DIR "${QX_NATIVE_BUILD_DIR}" ABSOLUTE)
  if(QX_NATIVE_BUILD_DIR STREQUAL CMAKE_BINARY_DIR)
    message(FATAL_ERROR "QX_NATIVE_BUILD_DIR must be another tree than this one")
  endif()
  include("${CMAKE_CURRENT_LIST_DIR}/NativeAssets.cmake")
endif()
