# Builds a statically linked program for 32-bit Arm Linux from ARMv6 on:
# every Raspberry Pi, the first and the Zero among them, and any 32-bit Arm
# Linux whatever its C library.  Debian's armel cross compiler
# (g++-arm-linux-gnueabi) writes ARMv5TE code with software floating point,
# which every later processor runs; static, the program needs no library
# of the system's.  Its tests run under qemu-arm-static as an ARMv6
# processor (an ARM1176, the first Raspberry Pi's), on which an instruction
# of a later architecture faults.
set(CMAKE_SYSTEM_PROCESSOR armv6)
set(XBM2PBM_CROSS_TRIPLE arm-linux-gnueabi)
set(XBM2PBM_QEMU qemu-arm-static -cpu arm1176)
# The program has no vector level.
set(XBM2PBM_EMULATED_SIMD none)
# Debian's armel C library has no start files for a static
# position-independent program (rcrt1.o), so the program is linked with
# -static and without -pie: an ELF EXEC placed at a fixed address, whose
# code the loader never moves.  The build adds no -fPIE (XBM2PBM_NO_PIE),
# but Debian's armel compiler compiles position-independent code by default
# all the same (__PIE__ is 2): it costs a little speed and changes nothing
# else.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(XBM2PBM_NO_PIE ON)
include(${CMAKE_CURRENT_LIST_DIR}/shared/debian-cross.cmake)
