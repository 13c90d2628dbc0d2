# Cross-compiles for IBM Z Linux (s390x, big-endian) with Debian's
# g++-s390x-linux-gnu; the tests run under qemu-s390x-static.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(XBM2PBM_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/shared/debian-cross.cmake)
