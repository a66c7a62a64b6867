# The image and compression libraries that Debian's JUCE leaves to the system,
# for the Windows target: zlib from mingw-w64's sysroot, libpng and libjpeg-turbo
# cross-built into QX_MINGW_PREFIX by scripts/setup-windows.sh. All static.
set(qx_mingw_libraries)
foreach(lib z png16 jpeg)
  find_library(QX_MINGW_LIB_${lib} NAMES lib${lib}.a REQUIRED)
  list(APPEND qx_mingw_libraries "${QX_MINGW_LIB_${lib}}")
endforeach()
find_path(QX_MINGW_PNG_INCLUDE png.h REQUIRED)
find_path(QX_MINGW_JPEG_INCLUDE jpeglib.h REQUIRED)

add_library(qx_system_libraries INTERFACE)
target_include_directories(qx_system_libraries INTERFACE
  "${QX_MINGW_PNG_INCLUDE}" "${QX_MINGW_JPEG_INCLUDE}")
# libpng needs zlib after it on the link line.
target_link_libraries(qx_system_libraries INTERFACE
  "${QX_MINGW_LIB_png16}" "${QX_MINGW_LIB_jpeg}" "${QX_MINGW_LIB_z}")

# Tools that link the system libraries by their pkg-config target name still
# configure in this tree (only the plug-in and the test programs are built here).
add_library(PkgConfig::QX_SYSLIBS INTERFACE IMPORTED)
target_link_libraries(PkgConfig::QX_SYSLIBS INTERFACE qx_system_libraries)
