# Cross-compiles a 32-bit Windows console program with Debian's
# g++-mingw-w64-i686 (shared/mingw-w64.cmake).  Its tests run under Wine's
# 32-bit loader.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(XBM2PBM_MINGW_TRIPLE i686-w64-mingw32)
set(XBM2PBM_WINE wine)
include(${CMAKE_CURRENT_LIST_DIR}/shared/mingw-w64.cmake)
