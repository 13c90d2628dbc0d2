# Shared by the toolchain files of the Linux cross builds: Debian's cross
# compiler for XBM2PBM_CROSS_TRIPLE (g++-<triple>) with its libraries in
# /usr/<triple>, and qemu's user-mode emulation to run what it builds (tests,
# test discovery): XBM2PBM_QEMU, by default qemu-<processor>-static.  The
# programs run with the libraries under XBM2PBM_CROSS_RUNTIME (default: the
# cross compiler's own).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${XBM2PBM_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${XBM2PBM_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${XBM2PBM_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED XBM2PBM_CROSS_RUNTIME)
  set(XBM2PBM_CROSS_RUNTIME /usr/${XBM2PBM_CROSS_TRIPLE})
endif()
if(NOT DEFINED XBM2PBM_QEMU)
  set(XBM2PBM_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR}-static)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${XBM2PBM_QEMU} -L ${XBM2PBM_CROSS_RUNTIME})
