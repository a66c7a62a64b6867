# Debian's JUCE strips its bundled codecs and image libraries and uses the
# system's copies, so whatever links JUCE modules must link these too.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  include("${CMAKE_CURRENT_LIST_DIR}/WindowsLibraries.cmake")
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_SYSLIBS REQUIRED IMPORTED_TARGET
  zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg freetype2 fontconfig)

add_library(qx_system_libraries INTERFACE)
target_link_libraries(qx_system_libraries INTERFACE PkgConfig::QX_SYSLIBS)
