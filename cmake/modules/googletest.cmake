# GoogleTest, for its suites: the installed one (Debian's libgtest-dev),
# or, for a cross build (which cannot link the machine's), one built with
# the cross compiler from the sources that Debian's googletest package
# installs.
set(XBM2PBM_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built when no GoogleTest for the target is installed")

# Sets `found` in the caller to whether GoogleTest can be had either way.
function(xbm2pbm_find_googletest found)
  find_package(GTest QUIET)
  if(GTest_FOUND OR EXISTS ${XBM2PBM_GTEST_SOURCE_DIR}/CMakeLists.txt)
    set(${found} ON PARENT_SCOPE)
  else()
    set(${found} OFF PARENT_SCOPE)
  endif()
endfunction()

# Makes GTest::gtest_main (the sources' build names it so too) available to
# the tests; stops with what to install when there is no GoogleTest.
function(xbm2pbm_use_googletest)
  find_package(GTest QUIET)
  if(GTest_FOUND)
    return()
  endif()
  if(NOT EXISTS ${XBM2PBM_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR
      "The GoogleTest suites need GoogleTest, which is not found: install libgtest-dev (a "
      "cross build: googletest, whose sources it compiles), or configure with "
      "-DXBM2PBM_GOOGLETEST=OFF to run only the tests that need no framework.")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${XBM2PBM_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its headers are someone else's: no warnings from them.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
  get_target_property(gtest_includes gtest INTERFACE_INCLUDE_DIRECTORIES)
  set_target_properties(gtest PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${gtest_includes}")
endfunction()
