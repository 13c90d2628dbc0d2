# Builds the program for macOS on Intel processors (x86-64) with Zig's
# compilers (shared/zig-macos.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(XBM2PBM_ZIG_TARGET x86_64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/shared/zig-macos.cmake)
