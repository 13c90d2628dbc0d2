# Builds for x86-64 Linux with musl, statically linked, with Zig's
# compilers (cmake/zig.cmake).  A static musl program runs on this machine
# as it is, so the tests run natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(XBM2PBM_ZIG_TARGET x86_64-linux-musl)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
