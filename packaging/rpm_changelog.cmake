# rpm_changelog(DEBIAN_CHANGELOG RELEASE OUTPUT): writes the entries of a
# Debian changelog as an RPM changelog, the newest first, as the one place
# the project's history is kept:
#
#   xbm2pbm (1.0.0) unstable; urgency=medium        * Wed Dec 16 2026 Name <mail> - 1.0.0-1
#                                                    - First release: converts ...
#     * First release: converts X bitmaps in   ->     images, raw or plain, ...
#       images, raw or plain, ...
#
#    -- Name <mail>  Wed, 16 Dec 2026 12:00:00 +0000
function(rpm_changelog debian_changelog release output)
  file(READ ${debian_changelog} text)
  # Semicolons would split the list of lines.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(rpm "")
  set(items "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^xbm2pbm \\(([^)]+)\\)")
      set(version ${CMAKE_MATCH_1})
      set(items "")
    elseif(line MATCHES "^  \\* (.*)$")
      string(APPEND items "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    (.*)$")
      string(APPEND items "  ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      string(APPEND rpm "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} "
                        "${CMAKE_MATCH_1} - ${version}-${release}\n${items}\n")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${debian_changelog}: a line of no known kind: ${line}")
    endif()
  endforeach()
  string(REPLACE "<semicolon>" ";" rpm "${rpm}")
  file(WRITE ${output} "${rpm}")
endfunction()
