# Builds the program for macOS on Intel processors (x86-64) with Zig's
# compilers (cmake/zig.cmake), which carry macOS's own headers and link a
# Mach-O program.  It cannot run here: the build is checked, not tested.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(XBM2PBM_ZIG_TARGET x86_64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/zig-macos-rules.cmake)
