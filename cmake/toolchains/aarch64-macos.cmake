# Builds the program for macOS on Apple silicon (arm64) with Zig's
# compilers (shared/zig-macos.cmake).
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(XBM2PBM_ZIG_TARGET aarch64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/shared/zig-macos.cmake)
