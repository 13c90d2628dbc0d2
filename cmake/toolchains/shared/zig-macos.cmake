# Shared by the toolchain files of the macOS builds, made with Zig's
# compilers (zig.cmake beside this file), which carry macOS's own headers
# and link a Mach-O program; XBM2PBM_ZIG_TARGET and CMAKE_SYSTEM_PROCESSOR
# name the processor.  The programs cannot run here: the builds are
# checked, not tested.
set(CMAKE_SYSTEM_NAME Darwin)

# The program needs the C library alone, so it is linked without libc++,
# which Zig would otherwise first build for the target (minutes).
set(CMAKE_EXE_LINKER_FLAGS_INIT -nostdlib++)

include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/zig-macos-rules.cmake)
