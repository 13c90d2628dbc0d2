# The documents' check catches each fault planted alone in one document (a
# copy in a scratch folder, standing in for the tree's), naming it at the
# planted line, and passes the documents as they are.
#     cmake -DSOURCE_DIR=<tree> -DSCRATCH_DIR=<folder> -P docs_check_test.cmake
# SCRATCH_DIR is emptied and removed.
cmake_minimum_required(VERSION 3.20)

# A document, the text added at its end, and what the fault names (a
# command alone on a line indented by four is a command block).
set(cases
  README.md           ""                                         ""
  fuzz/README.md      "`XBM2PBM_FUZ` off"                        "XBM2PBM_FUZ,"
  BUILDING.md         "    cmake -S . -B build -DBUILD_TEST=OFF" "BUILD_TEST,"
  BUILDING.md         "    cmake -S . -DCMAKE_INSTALL_PREFX=/usr" "CMAKE_INSTALL_PREFX,"
  BUILDING.md         "    cmake -S . -D BUILD_TESTNG=OFF"       "BUILD_TESTNG,"
  HACKING.md          "    cmake -S . -U BUILD_TESTNG"           "BUILD_TESTNG,"
  BUILDING.md         "| option |\n| --- |\n| `BUILD_TESTNG` |"  "BUILD_TESTNG,"
  BUILDING.md         "set `CMAKE_FOO_ROOT`"                     "CMAKE_FOO_ROOT,"
  packaging/README.md "set `CPACK_RPM_PACKAGE_ARCH`"             "CPACK_RPM_PACKAGE_ARCH,"
  # Names the build and the tests use that no user can set.
  BUILDING.md         "    cmake -S . -DXBM2PBM_SANITIZED=ON"    "XBM2PBM_SANITIZED,"
  BUILDING.md         "    cmake -S . -DXBM2PBM_OPTIMISED=OFF"   "XBM2PBM_OPTIMISED,"
  BUILDING.md         "    cmake -S . -DXBM2PBM_PATH=/x"         "XBM2PBM_PATH,"
  HACKING.md          "    ctest --preset macos-arm64"           "test preset macos-arm64,"
  docs/platforms.md   "`test/predefined_fortify_gxx.sh`"         "`test/predefined_fortify_gxx.sh`"
  HACKING.md          "(`xbm2pbm.res.in`)"                       "`xbm2pbm.res.in`"
  README.md           "see `CONTRIBUTING.md`"                    "`CONTRIBUTING.md`"
  # Programs outside the folder their build makes them in.
  README.md           "`build/release/xbm2pbm`"                  "`build/release/xbm2pbm`"
  README.md           "`build/release/xbm/xbm2pbm`"              "`build/release/xbm/xbm2pbm`"
  docs/platforms.md   "`build/windows64/converter/unit_tests.exe`"
                                                   "`build/windows64/converter/unit_tests.exe`"
  docs/platforms.md   "[the tests](../test/README.md)"           "../test/README.md,"
  bench/README.md     "[presets](../HACKING.md#the-presets)"     "../HACKING.md#the-presets,"
  HACKING.md          "    cmake --workflow --preset releases"   "preset releases,")

# The number of line ends in a text.
function(newlines text result)
  string(REGEX MATCHALL "\n" breaks "${text}")
  list(LENGTH breaks count)
  set(${result} ${count} PARENT_SCOPE)
endfunction()

set(failures "")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET cases ${i} document)
  list(GET cases ${j} planted)
  list(GET cases ${k} named)
  file(REMOVE_RECURSE ${SCRATCH_DIR})
  file(READ ${SOURCE_DIR}/${document} text)
  file(WRITE ${SCRATCH_DIR}/${document} "${text}\n${planted}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR}
                          -DDOCS_DIR=${SCRATCH_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/docs_check.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(planted STREQUAL "")
    if(NOT status EQUAL 0)
      list(APPEND failures "the documents as they are fail the check")
      message(NOTICE "${output}")
    endif()
    continue()
  endif()
  # One fault, a line of that document's at a line of the fault, naming
  # what was planted.
  newlines("${text}\n" first_line)
  math(EXPR first_line "${first_line} + 1")
  newlines("${planted}" last_line)
  math(EXPR last_line "${first_line} + ${last_line}")
  set(found FALSE)
  string(REPLACE "\n" ";" lines "${output}")
  foreach(line ${lines})
    if(line MATCHES "^([^:]+):([0-9]+): ")
      string(FIND "${line}" "${named}" named_at)
      if(CMAKE_MATCH_1 STREQUAL document AND CMAKE_MATCH_2 GREATER_EQUAL first_line
         AND CMAKE_MATCH_2 LESS_EQUAL last_line AND named_at GREATER 0)
        set(found TRUE)
      endif()
    endif()
  endforeach()
  if(status EQUAL 0 OR NOT found OR NOT output MATCHES "faults above: 1\\)")
    string(REPLACE "\n" "\\n" planted "${planted}")
    list(APPEND failures
         "${document} with ${planted}: not one fault, at line ${first_line}, naming ${named}")
    message(NOTICE "${output}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH_DIR})

# One line a failure (an error's message would be wrapped).
if(failures)
  list(JOIN failures "\n" listed)
  message(NOTICE "${listed}")
  list(LENGTH failures failed)
  message(FATAL_ERROR "The documents' check misses what it must catch (failures above: ${failed})")
endif()
math(EXPR planted "${count} / 3 - 1")
message(STATUS "each of ${planted} faults planted alone fails the documents' check at its line")
