# Shared by the toolchain files of the static musl builds: Linux for
# CMAKE_SYSTEM_PROCESSOR with musl, statically linked, with Zig's compilers
# (zig.cmake beside this file).  A static program needs no library of the
# machine that runs it, so these are the downloads for any Linux.
set(CMAKE_SYSTEM_NAME Linux)
set(XBM2PBM_ZIG_TARGET ${CMAKE_SYSTEM_PROCESSOR}-linux-musl)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
