cmake_minimum_required(VERSION 3.22)
# Checks the Windows module's shape with the cross toolchain's objdump: it sits
# where Windows hosts look for it, exports the three entry points of a VST3
# module, and imports nothing but the system's DLLs (the C and C++ run-times,
# winpthreads, zlib, libpng and libjpeg are linked in statically).
foreach(var OBJDUMP MODULE)
  if(NOT ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()

if(NOT MODULE MATCHES "/QX-5T\\.vst3/Contents/x86_64-win/QX-5T\\.vst3$")
  message(FATAL_ERROR "the module is not where Windows hosts look for it: ${MODULE}")
endif()
if(NOT EXISTS "${MODULE}")
  message(FATAL_ERROR "no module at ${MODULE}")
endif()

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}"
  OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()

if(NOT dump MATCHES "file format pei-x86-64")
  message(FATAL_ERROR "not a 64-bit Windows image")
endif()

# The export names follow "[Ordinal/Name Pointer] Table", one "[ n] name" a line.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(at LESS 0)
  message(FATAL_ERROR "the module exports nothing")
endif()
string(SUBSTRING "${dump}" ${at} -1 tail)
string(REGEX MATCHALL "\n\t\[ *[0-9]+\] [^\n]+" lines "${tail}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n\t\[ *[0-9]+\] " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
foreach(entry GetPluginFactory InitDll ExitDll)
  if(NOT entry IN_LIST names)
    message(FATAL_ERROR "${entry} is not exported (exports: ${names})")
  endif()
endforeach()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "^DLL Name: " "")
foreach(dll IN LISTS imports)
  string(TOLOWER "${dll}" lower)
  # The system's DLLs never carry these prefixes; mingw's and the libraries' do.
  if(lower MATCHES "^(lib|zlib|png|jpeg|mingw)")
    message(FATAL_ERROR "the module needs ${dll} beside it; link it statically")
  endif()
endforeach()
message(STATUS "exports: ${names}; imports: ${imports}")
