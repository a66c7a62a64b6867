# The embedded assets of another build tree of the same sources,
# QX_NATIVE_BUILD_DIR: the Windows cross build, whose generators could not run
# on the build machine, and the sanitizer builds, which need not make the same
# tables and images again, embed what the native tree's generators made.
# Included before the tools register their assets.

# Generated assets come from the native tree: its asset target is built there,
# and the file at the same place under that tree is embedded. This tree's own
# generators are never run for the module (DEPENDS names them: ignored here).
function(qx_add_asset file)
  get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  file(RELATIVE_PATH relative "${CMAKE_BINARY_DIR}" "${file}")
  if(relative MATCHES "^\\.\\./")
    # Not generated (a file of the source tree): embedded as it is.
    set_property(GLOBAL APPEND PROPERTY QX_ASSET_FILES "${file}")
    return()
  endif()
  set(native "${QX_NATIVE_BUILD_DIR}/${relative}")
  if(NOT EXISTS "${native}")
    # juce_add_binary_data reads every file at configure time.
    message(FATAL_ERROR "${native} is missing: generate the assets first with "
      "cmake --build ${QX_NATIVE_BUILD_DIR} --target QX5TAssets")
  endif()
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
  add_custom_target(qx_native_assets
    COMMAND "${CMAKE_COMMAND}" --build "${QX_NATIVE_BUILD_DIR}" --target QX5TAssets
    BYPRODUCTS ${files}
    COMMENT "Generating the embedded assets in ${QX_NATIVE_BUILD_DIR}"
    VERBATIM)
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL qx_add_native_assets_target)
