# Cross-compiles a 64-bit Windows console program with Debian's
# g++-mingw-w64-x86-64 (cmake/mingw-w64.cmake).  Its tests run under
# wine64, which runs x86-64 code on this processor as it is.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(XBM2PBM_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(XBM2PBM_WINE wine64 PATHS /usr/lib/wine REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# GCC cannot align the stack to 32 bytes on 64-bit Windows, so a 256-bit
# value it keeps there and moves with an aligned move (vmovdqa) may fault.
# The assembler turns every aligned vector move into an unaligned one, of
# the same speed on aligned data.  (Debian's GCC already writes only
# unaligned ones; another GCC may not.)  tests/vector_moves_test.sh checks
# the programs.
set(CMAKE_C_FLAGS_INIT -Wa,-muse-unaligned-vector-move)
set(CMAKE_CXX_FLAGS_INIT -Wa,-muse-unaligned-vector-move)
