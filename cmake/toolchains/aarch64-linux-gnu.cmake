# Cross-compiles for 64-bit Arm Linux (arm64) with Debian's
# g++-aarch64-linux-gnu; the tests run under qemu-aarch64-static.
#
# They run with Debian's own arm64 libraries (libc6:arm64 and
# libstdc++6:arm64, installed beside the machine's through multiarch), the
# ones the arm64 package depends on: under this qemu, a thread started with
# the cross compiler's older C library never runs.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(XBM2PBM_CROSS_TRIPLE aarch64-linux-gnu)
set(XBM2PBM_CROSS_RUNTIME /)
include(${CMAKE_CURRENT_LIST_DIR}/shared/debian-cross.cmake)
