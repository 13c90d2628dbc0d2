# The Windows builds run their programs under Wine through tests/wine.sh
# (their toolchain's emulator), in the build's own Wine prefix
# (XBM2PBM_WINE_PREFIX), which the build makes; the tests share one Wine
# server, which the test wine_server_stops stops after the last of them.
# Each test that runs a Windows program requires the fixture wine_server:
# xbm2pbm_tests_under_wine() marks a folder's tests, and GoogleTest's
# take ${XBM2PBM_UNDER_WINE} among their properties.  Elsewhere these do
# nothing.
set(XBM2PBM_UNDER_WINE "")
if(XBM2PBM_WINE_PREFIX AND BUILD_TESTING)
  set(XBM2PBM_UNDER_WINE FIXTURES_REQUIRED wine_server)
  add_custom_command(OUTPUT ${XBM2PBM_WINE_PREFIX}/debugger-off
                     COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --make
                     COMMENT "Making the Wine prefix ${XBM2PBM_WINE_PREFIX}")
  add_custom_target(wine_prefix ALL DEPENDS ${XBM2PBM_WINE_PREFIX}/debugger-off)
  add_test(NAME wine_server_stops
           COMMAND ${PROJECT_SOURCE_DIR}/tests/wine.sh ${CMAKE_BINARY_DIR} --stop)
  set_tests_properties(wine_server_stops PROPERTIES FIXTURES_CLEANUP wine_server)
endif()

# Marks every test the calling folder adds (when it is done) as one that
# runs a Windows program under Wine.
function(xbm2pbm_tests_under_wine)
  if(XBM2PBM_UNDER_WINE)
    cmake_language(DEFER CALL xbm2pbm_mark_tests_under_wine)
  endif()
endfunction()

function(xbm2pbm_mark_tests_under_wine)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_tests_properties(${tests} PROPERTIES ${XBM2PBM_UNDER_WINE})
  endif()
endfunction()
