# The Windows x64 build, cross-compiled with mingw-w64 (see
# cmake/toolchains/mingw-w64-x86_64.cmake). Only the plug-in and the test host
# are built for the target; the build-time generators of the embedded assets
# run on the build machine, in a native build tree of the same sources.
if(NOT (CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Windows"))
  return()
endif()

set(QX_NATIVE_BUILD_DIR "${CMAKE_SOURCE_DIR}/build" CACHE PATH
  "Native build tree of the same sources, whose generators make the embedded assets")

# Debian's JUCE strips its bundled FLAC and Ogg Vorbis codecs, and nothing here
# reads or writes those formats: leave them out rather than cross-build them.
add_compile_definitions(JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)

# Generated assets come from the native tree: its asset target is built there,
# and the file at the same place under that tree is embedded. The
# cross-compiled generators themselves are never built (DEPENDS names them:
# ignored here).
function(qx_add_asset file)
  get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  file(RELATIVE_PATH relative "${CMAKE_BINARY_DIR}" "${file}")
  if(relative MATCHES "^\\.\\./")
    # Not generated (a file of the source tree): embedded as it is.
    set_property(GLOBAL APPEND PROPERTY QX_ASSET_FILES "${file}")
    return()
  endif()
  set(native "${QX_NATIVE_BUILD_DIR}/${relative}")
  set_property(GLOBAL APPEND PROPERTY QX_ASSET_FILES "${native}")
  set_property(GLOBAL APPEND PROPERTY QX_NATIVE_ASSET_FILES "${native}")
  set_property(GLOBAL PROPERTY QX_ASSET_DEPENDS qx_native_assets)
endfunction()

# Runs once every asset is registered (resources/ names the target before it
# exists; target dependencies are resolved at generation).
function(qx_add_native_assets_target)
  get_property(files GLOBAL PROPERTY QX_NATIVE_ASSET_FILES)
  if(NOT files)
    return()
  endif()
  if(NOT EXISTS "${QX_NATIVE_BUILD_DIR}/CMakeCache.txt")
    message(FATAL_ERROR "QX_NATIVE_BUILD_DIR (${QX_NATIVE_BUILD_DIR}) is not a configured native build tree")
  endif()
  add_custom_target(qx_native_assets
    COMMAND "${CMAKE_COMMAND}" --build "${QX_NATIVE_BUILD_DIR}" --target QX5TAssets
    BYPRODUCTS ${files}
    COMMENT "Generating the embedded assets in ${QX_NATIVE_BUILD_DIR}"
    VERBATIM)
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL qx_add_native_assets_target)
