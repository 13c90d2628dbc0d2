# The Windows zip's README.txt (packaging/windows_readme.cmake) made from a
# scratch copy of README.md with each case below planted in its section
# "On Windows": what the plain text can hold comes out whole and in its
# place, the rest of the section with it; anything else stops the build,
# naming its line.
#     cmake -DSOURCE_DIR=<tree> -DSCRATCH_DIR=<folder> -P windows_readme_test.cmake
# SCRATCH_DIR is emptied and removed.  With README and OUTPUT set as well,
# the script makes OUTPUT from README's "On Windows", as the zip's build
# would.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

if(DEFINED OUTPUT)
  set(PROJECT_VERSION 1.0)
  set(WINDOWS_PROGRAM_KIND 64-bit)
  include(${SOURCE_DIR}/packaging/windows_readme.cmake)
  windows_readme(${README} ${SOURCE_DIR}/packaging/windows/README.txt ${OUTPUT} "On Windows")
  return()
endif()

# Each case: the Markdown planted (after a blank line, before the section's
# last list item), then what comes of it: "renders", and the plain text it
# becomes there; "ends", for a heading that ends the section there; or the
# number of its line (from 1) that stops the build, and what the message
# says is there.
set(cases
  "### Older Windows\n\nIt runs on Windows 7 too."  renders "Older Windows\n~~~~~~~~~~~~~\n\nIt runs on Windows 7 too.\n"
  "A `code\nspan <b>` on two lines."             renders "A \"code span <b>\" on two lines.\n"
  "Type ``a ` b`` or `` `x` ``."                 renders "Type \"a ` b\" or `x`.\n"
  "A ``code `\nspan`` on two lines."             renders "A \"code ` span\" on two lines.\n"
  "## Elsewhere\n\nNot for Windows."               ends    ""
  "#### Oldest Windows"                            1       "a heading below the third level"
  "- an item\n  - inside an item"                  2       "a nested list"
  "1. a numbered item"                             1       "a list item that does not start with \"- \""
  "Text\nwith <b>bold</b> in it."                  2       "HTML"
  "Text with *emphasis*."                          1       "emphasis other than **strong**"
  "```\ncode\n```"                                 1       "a fenced code block"
  "Text with\na `code span that does not close."   2       "a code span that does not close"
  "# Elsewhere\n\nNot for Windows."                1       "a level-1 heading inside the section"
  " # Elsewhere\n\nNot for Windows."               1       "an indented heading"
  "4000 × 4000 pixels."                            1       "a character beyond printable ASCII (×)")

# The README.txt made from `markdown`: its text without CRs, and the
# build's output and status.
function(render markdown text_result output_result status_result)
  file(REMOVE_RECURSE ${SCRATCH_DIR})
  file(WRITE ${SCRATCH_DIR}/README.md "${markdown}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR}
                          -DREADME=${SCRATCH_DIR}/README.md -DOUTPUT=${SCRATCH_DIR}/README.txt
                          -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(text "")
  if(status EQUAL 0)
    file(READ ${SCRATCH_DIR}/README.txt text)
    string(REPLACE "\r" "" text "${text}")
  endif()
  set(${text_result} "${text}" PARENT_SCOPE)
  set(${output_result} "${output}" PARENT_SCOPE)
  set(${status_result} ${status} PARENT_SCOPE)
endfunction()

set(failures "")
file(READ ${SOURCE_DIR}/README.md readme)
render("${readme}" base output status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "README.md as it is makes no README.txt:\n${output}")
endif()
# Where the cases go: the start of the last list item of "On Windows".
string(FIND "${readme}" "\n## On Windows\n" section)
math(EXPR section "${section} + 1")
string(SUBSTRING "${readme}" ${section} -1 rest)
string(FIND "${rest}" "\n## " end)
string(SUBSTRING "${rest}" 0 ${end} rest)
string(FIND "${rest}" "\n- " at REVERSE)
if(section EQUAL 0 OR at LESS 0)
  message(FATAL_ERROR "README.md has no section \"On Windows\" ending in a list item")
endif()
math(EXPR at "${section} + ${at} + 1")
string(SUBSTRING "${readme}" 0 ${at} before)
string(SUBSTRING "${readme}" ${at} -1 after)
string(REGEX REPLACE "[^\n]" "" lines "${before}")
string(LENGTH "${lines}" lines)

list(LENGTH cases count)
while(cases)
  list(POP_FRONT cases planted outcome expected)
  render("${before}\n${planted}\n\n${after}" text output status)
  string(REPLACE "\n" "\\n" shown "${planted}")
  if(outcome STREQUAL "renders")
    # Taken out again, it leaves the README.txt as it was.
    string(REPLACE "\n${expected}\n" "" unplanted "${text}")
    if(NOT status EQUAL 0 OR NOT unplanted STREQUAL base)
      list(APPEND failures "${shown} does not render as it should")
      message(NOTICE "${output}${text}")
    endif()
  elseif(outcome STREQUAL "ends")
    # The section's text up to it, and nothing of the heading or after.
    string(FIND "${base}" "${text}" start)
    if(NOT status EQUAL 0 OR NOT start EQUAL 0 OR text STREQUAL base)
      list(APPEND failures "${shown} does not end the section")
      message(NOTICE "${output}${text}")
    endif()
  else()
    math(EXPR line "${lines} + 1 + ${outcome}")
    string(REGEX REPLACE "[ \n]+" " " message "${output}")
    string(FIND "${message}" "README.md:${line}: " named)
    string(FIND "${message}" "${expected}" said)
    if(status EQUAL 0 OR named LESS 0 OR said LESS 0)
      list(APPEND failures "${shown} does not stop the build naming README.md:${line} and ${expected}")
      message(NOTICE "${output}")
    endif()
  endif()
endwhile()
file(REMOVE_RECURSE ${SCRATCH_DIR})

fail_listed(failures "The Windows README.txt goes wrong")
math(EXPR planted "${count} / 3")
message(STATUS "each of ${planted} cases planted in README.md's \"On Windows\" comes out as it should")
