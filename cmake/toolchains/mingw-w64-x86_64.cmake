# Cross-compiles a 64-bit Windows console program with Debian's
# g++-mingw-w64-x86-64 (shared/mingw-w64.cmake).  Its tests run under
# wine64, which runs x86-64 code on this processor as it is.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(XBM2PBM_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(XBM2PBM_WINE wine64 PATHS /usr/lib/wine REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/shared/mingw-w64.cmake)
