# Builds for 64-bit Arm Linux (arm64) with musl, statically linked
# (shared/linux-musl.cmake).  Static programs need no arm64 libraries:
# qemu-aarch64-static runs them, the tests among them, as they are.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/shared/linux-musl.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
