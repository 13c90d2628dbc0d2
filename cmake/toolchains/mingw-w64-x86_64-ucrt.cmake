# Cross-compiles a 64-bit Windows console program against the Universal
# CRT (ucrtbase and the api-ms-win-crt libraries), the C library that MSVC
# and MSYS2's default environment link, with Debian's g++-mingw-w64-x86-64
# (mingw-w64-x86_64.cmake).  Its FILE is hidden, so the program reads
# its input the portable way; its tests run under wine64.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

# Debian's compiler links msvcrt.  A specs file of its own, written into
# the build folder, links the Universal CRT's import library (libucrt.a)
# in its place, and _UCRT tells mingw-w64's headers which library it is.
set(ucrt_specs ${CMAKE_BINARY_DIR}/ucrt.specs)
if(NOT EXISTS ${ucrt_specs})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpspecs OUTPUT_VARIABLE specs
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "-lmsvcrt" "-lucrt" specs "${specs}")
  file(WRITE ${ucrt_specs} "${specs}")
endif()
set(CMAKE_C_FLAGS_INIT "-specs=${ucrt_specs} -D_UCRT")
set(CMAKE_CXX_FLAGS_INIT "-specs=${ucrt_specs} -D_UCRT")
# The thread library (std::thread, which the tests use) was built for
# msvcrt and calls its _setjmp; for _UCRT, mingw-w64's <setjmp.h> names the
# Universal CRT's __intrinsic_setjmpex instead.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--defsym,_setjmp=__intrinsic_setjmpex")
