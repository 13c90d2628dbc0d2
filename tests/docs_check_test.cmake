# The documents' check catches each fault planted alone in one document (a
# copy in a scratch folder, standing in for the tree's), naming it at the
# planted line, and passes the documents as they are.
#     cmake -DSOURCE_DIR=<tree> -DPROGRAM=<xbm2pbm> -DSCRATCH_DIR=<folder> -P docs_check_test.cmake
# SCRATCH_DIR is emptied and removed.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

# A document (or two joined by `+`, each planted alike, the check's line
# being of the first), the text the fault replaces (none: the fault is
# added at the end), the fault, and what the check's line names (a command
# alone on a line indented by four is a command block; none: the text is no
# fault).
set(cases
  README.md           "" ""                                         ""
  fuzz/README.md      "" "`XBM2PBM_FUZ` off"                        "XBM2PBM_FUZ,"
  BUILDING.md         "" "    cmake -S . -B build -DBUILD_TEST=OFF" "BUILD_TEST,"
  BUILDING.md         "" "    cmake -S . -DCMAKE_INSTALL_PREFX=/usr" "CMAKE_INSTALL_PREFX,"
  BUILDING.md         "" "    cmake -S . -D BUILD_TESTNG=OFF"       "BUILD_TESTNG,"
  HACKING.md          "" "    cmake -S . -U BUILD_TESTNG"           "BUILD_TESTNG,"
  BUILDING.md         "" "| option |\n| --- |\n| `BUILD_TESTNG` |"  "BUILD_TESTNG,"
  BUILDING.md         "" "set `CMAKE_FOO_ROOT`"                     "CMAKE_FOO_ROOT,"
  packaging/README.md "" "set `CPACK_RPM_PACKAGE_ARCH`"             "CPACK_RPM_PACKAGE_ARCH,"
  # Names the build and the tests use that no user can set.
  BUILDING.md         "" "    cmake -S . -DXBM2PBM_SANITIZED=ON"    "XBM2PBM_SANITIZED,"
  BUILDING.md         "" "    cmake -S . -DXBM2PBM_OPTIMISED=OFF"   "XBM2PBM_OPTIMISED,"
  BUILDING.md         "" "    cmake -S . -DXBM2PBM_PATH=/x"         "XBM2PBM_PATH,"
  HACKING.md          "" "    ctest --preset macos-arm64"           "test preset macos-arm64,"
  docs/platforms.md   "" "`test/predefined_fortify_gxx.sh`"         "`test/predefined_fortify_gxx.sh`"
  HACKING.md          "" "(`xbm2pbm.res.in`)"                       "`xbm2pbm.res.in`"
  README.md           "" "see `CONTRIBUTING.md`"                    "`CONTRIBUTING.md`"
  # Programs outside the folder their build makes them in.
  README.md           "" "`build/release/xbm2pbm`"                  "`build/release/xbm2pbm`"
  README.md           "" "`build/release/xbm/xbm2pbm`"              "`build/release/xbm/xbm2pbm`"
  docs/platforms.md   "" "`build/windows64/converter/unit_tests.exe`"
                                                   "`build/windows64/converter/unit_tests.exe`"
  # A Windows program's name in a build for another system.
  README.md           "" "`build/release/converter/xbm2pbm.exe`"    "`build/release/converter/xbm2pbm.exe`"
  # Benchmark variants no build makes: one capped at x86's best level
  # (AVX-512), one of another processor family's, one under a preset
  # without benchmarks.  Real ones pass.
  bench/README.md     "" "`build/release/bench/xbm2pbm_avx512`"     "`build/release/bench/xbm2pbm_avx512`"
  bench/README.md     "" "`build/windows64/bench/xbm2pbm_avx512.exe`"
                                                   "`build/windows64/bench/xbm2pbm_avx512.exe`"
  bench/README.md     "" "`build/aarch64/bench/xbm2pbm_avx2`"       "`build/aarch64/bench/xbm2pbm_avx2`"
  bench/README.md     "" "`build/debug/bench/xbm2pbm_none`"         "`build/debug/bench/xbm2pbm_none`"
  bench/README.md     "" "`build/release/bench/xbm2pbm_avx2`, `build/aarch64/bench/xbm2pbm_none`, `build/windows64/bench/xbm2pbm_portable_sse2.exe`"
                                                                    ""
  docs/platforms.md   "" "[the tests](../test/README.md)"           "../test/README.md,"
  bench/README.md     "" "[presets](../HACKING.md#the-presets)"     "../HACKING.md#the-presets,"
  HACKING.md          "" "    cmake --workflow --preset releases"   "preset releases,"
  # The table of the program's options against --help: a misspelt option,
  # one it does not know, one left out.
  README.md           "| `--help` |" "| `--plian` | x |\n| `--help` |" "lists --plian where --help lists --help"
  README.md           "| `--help` |" "| `-h` | x |\n| `--help` |"     "lists -h where --help lists --help"
  README.md           "| `--` | end of options: a later argument is a file name, even if it starts with `-` |\n"
                      ""                                            "ends where --help lists --"
  # The table of messages against the manual page's list: a meaning
  # that drifts, a message in one of them only.
  README.md           "the input ends, or cannot be read, before the array declaration"
                      "the input ends before the array declaration" "other than man/xbm2pbm.1.in:"
  README.md           "| `out of memory` |" "| `no memory` | x |\n| `out of memory` |"
                                                                    "`no memory`, which man/"
  man/xbm2pbm.1.in    ".SH EXIT STATUS" ".TP\n.B no memory\nThe image is too large.\n.SH EXIT STATUS"
                                                                    "`no memory`, which README.md"
  # The bounds of the dimensions against the program, in both documents
  # alike: one too low, one too high, one case left out.
  README.md+man/xbm2pbm.1.in "height above 2,147,483,647" "height above 2,147,483,639"
                                                   "height of 2147483640, which the program does not"
  README.md+man/xbm2pbm.1.in "width above 2,147,483,640" "width above 2,147,483,648"
                                                   "covers a width of 2147483648 and a height of 0,"
  README.md+man/xbm2pbm.1.in "height above 2,147,483,647" "tall height"
                                                   "covers a width of 0 and a height of 1000000000000,")

# The number of line ends in a text.
function(newlines text result)
  string(REGEX MATCHALL "\n" breaks "${text}")
  list(LENGTH breaks count)
  set(${result} ${count} PARENT_SCOPE)
endfunction()

set(failures "")
set(faults_planted 0)
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 4)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  math(EXPR l "${i} + 3")
  list(GET cases ${i} document)
  list(GET cases ${j} replaced)
  list(GET cases ${k} planted)
  list(GET cases ${l} named)
  file(REMOVE_RECURSE ${SCRATCH_DIR})
  set(at 0)
  string(REPLACE "+" ";" planted_in "${document}")
  list(REVERSE planted_in)
  foreach(each ${planted_in})
    set(document ${each})
    file(READ ${SOURCE_DIR}/${document} text)
    # The fault replaces its text, or follows the document after a blank line.
    if(replaced STREQUAL "")
      set(before "${text}\n")
      set(after "\n")
    else()
      string(FIND "${text}" "${replaced}" at)
      if(at LESS 0)
        list(APPEND failures "${document} has no `${replaced}` to plant a fault in")
        break()
      endif()
      string(SUBSTRING "${text}" 0 ${at} before)
      string(LENGTH "${replaced}" length)
      math(EXPR at "${at} + ${length}")
      string(SUBSTRING "${text}" ${at} -1 after)
    endif()
    file(WRITE ${SCRATCH_DIR}/${document} "${before}${planted}${after}")
  endforeach()
  if(at LESS 0)
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DPROGRAM=${PROGRAM}
                          -DDOCS_DIR=${SCRATCH_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/docs_check.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(named STREQUAL "")
    if(NOT status EQUAL 0)
      set(what "the documents as they are")
      if(planted)
        set(what "${document} with ${planted}, no fault,")
      endif()
      list(APPEND failures "${what} fail the check")
      message(NOTICE "${output}")
    endif()
    continue()
  endif()
  math(EXPR faults_planted "${faults_planted} + 1")
  # One fault, a line of that document's at a line of the fault (where a
  # text was removed: the line after it), naming what was planted.
  newlines("${before}" first_line)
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
    if(replaced)
      set(planted "${replaced} made ${planted}")
    endif()
    string(REPLACE "\n" "\\n" planted "${planted}")
    list(APPEND failures
         "${document} with ${planted}: not one fault, at line ${first_line}, naming ${named}")
    message(NOTICE "${output}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH_DIR})

fail_listed(failures "The documents' check misses what it must catch")
message(STATUS "each of ${faults_planted} faults planted alone fails the documents' check at its line")
