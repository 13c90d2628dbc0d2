# Builds for x86-64 Linux with musl, statically linked
# (shared/linux-musl.cmake).  The program runs on this machine as it is, so
# the tests run natively.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/shared/linux-musl.cmake)
