# Shared by the toolchain files of the Windows builds: Debian's mingw-w64
# cross compilers for XBM2PBM_MINGW_TRIPLE.  The program is linked
# statically, so that it needs no DLL beyond the system's own; it runs
# under Wine for the tests (XBM2PBM_WINE, Wine's loader), through
# tests/wine.sh, in a Wine prefix of the build's own (XBM2PBM_WINE_PREFIX).
# The compilers of the POSIX thread model are used: the C++ library then
# has std::thread and std::mutex, which GoogleTest and the tests need (the
# program itself has one thread).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${XBM2PBM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${XBM2PBM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${XBM2PBM_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${XBM2PBM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(XBM2PBM_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
get_filename_component(wine_runner ${CMAKE_CURRENT_LIST_DIR}/../../../tests/wine.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_runner} ${CMAKE_BINARY_DIR} ${XBM2PBM_WINE})
# CTest lists the GoogleTest tests as it starts, so that the build runs no
# Windows program: each Wine server the tests start is stopped by their
# last test (cmake/modules/wine.cmake).
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
