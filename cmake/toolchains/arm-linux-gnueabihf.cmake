# Cross-compiles for 32-bit Arm Linux with hardware floating point
# (Debian's armhf: ARMv7 and later) with Debian's g++-arm-linux-gnueabihf;
# the tests run under qemu-arm-static.
#
# They run with Debian's own armhf libraries (libc6:armhf and
# libstdc++6:armhf, installed beside the machine's through multiarch), the
# ones the armhf package depends on.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
# ARMv7 has no integer division on every processor, so the program calls
# GCC's helpers for it (and for its exception tables); linked in from
# libgcc.a, they leave it needing the C library alone.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static-libgcc)
set(XBM2PBM_CROSS_TRIPLE arm-linux-gnueabihf)
set(XBM2PBM_CROSS_RUNTIME /)
set(XBM2PBM_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/shared/debian-cross.cmake)
# The program uses NEON where the kernel reports it.  qemu's own processor
# has NEON; a Cortex-R5F, an ARMv7 with the hard-float registers but no
# NEON, runs the same program at no vector level, on which a NEON
# instruction faults.
set(XBM2PBM_EMULATED_SIMD neon)
set(XBM2PBM_EMULATOR_WITHOUT_NEON qemu-arm-static -cpu cortex-r5f -L ${XBM2PBM_CROSS_RUNTIME})
