# Every file embedded in the module is registered here, once, by the CMake file
# of whatever produces it; resources/ turns the list into the binary-data target.
#
#   qx_add_asset(<file> [DEPENDS <target>...])
function(qx_add_asset file)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QX_ASSET_FILES "${file}")
  # juce_add_binary_data wants every file to exist when CMake runs; a generated
  # file gets an empty stand-in, older than its generator, until the build makes it.
  if(NOT EXISTS "${file}")
    get_filename_component(dir "${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(WRITE "${file}" "")
  endif()
  if(ARG_DEPENDS)
    set_property(GLOBAL APPEND PROPERTY QX_ASSET_DEPENDS ${ARG_DEPENDS})
  endif()
endfunction()
