# The Windows zip's README.txt, made from the sources' README.md so that
# the two cannot drift apart: the template (packaging/windows/README.txt,
# Markdown with @VARIABLES@: a short head of its own) takes README.md's
# opening paragraph as @README_OPENING@ and the sections a Windows user
# needs as @README_SECTIONS@, and the whole is turned into plain text with
# Windows line ends.  Plain text here is what the Markdown reads as:
# headings underlined, paragraphs and list items filled to 76 columns,
# code blocks as they stand, a table as its first column with the rest
# indented below, no marks (`code`, **strong**, [links](...)), and no
# character beyond ASCII, which any Notepad shows.
#     windows_readme(README.md TEMPLATE OUTPUT SECTION...)

set(readme_width 76)

# Sets `result` to `text` filled to the width, its first line after
# `first` and the others after `rest`.
function(readme_fill text first rest result)
  string(STRIP "${text}" text)
  string(REGEX REPLACE "  +" " " text "${text}")
  set(prefix "${first}")
  set(filled "")
  while(1)
    string(LENGTH "${prefix}${text}" length)
    if(length LESS_EQUAL readme_width)
      break()
    endif()
    # The last blank that leaves the line within the width, or else the
    # first blank, after a word longer than the line.
    string(LENGTH "${prefix}" indent)
    math(EXPR room "${readme_width} - ${indent} + 1")
    string(SUBSTRING "${text}" 0 ${room} head)
    string(FIND "${head}" " " at REVERSE)
    if(at LESS 0)
      string(FIND "${text}" " " at)
      if(at LESS 0)
        break()
      endif()
    endif()
    string(SUBSTRING "${text}" 0 ${at} line)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(APPEND filled "${prefix}${line}\n")
    set(prefix "${rest}")
  endwhile()
  set(${result} "${filled}${prefix}${text}\n" PARENT_SCOPE)
endfunction()

# Sets `result` to the Markdown text `text` without its marks; code of
# more than one word is quoted, but in a term (a table's first column).  A
# "(see [...](...))" that sends the reader to another document of the
# sources goes: the zip holds none.
function(readme_plain text term result)
  string(REGEX REPLACE " \\(see \\[[^]]*\\]\\([^#):][^):]*\\)\\)" "" text "${text}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" text "${text}")
  # The zip's licence is LICENSE.txt.
  string(REPLACE "`LICENSE`" "LICENSE.txt" text "${text}")
  string(REPLACE "**" "" text "${text}")
  string(REPLACE "−" "-" text "${text}")
  set(plain "")
  while(1)
    string(FIND "${text}" "`" at)
    if(at LESS 0)
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${at} before)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "`" at)
    string(SUBSTRING "${text}" 0 ${at} code)
    if(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${text}" ${at} -1 text)
    else()
      set(text "")
    endif()
    if(NOT term AND code MATCHES " ")
      set(code "\"${code}\"")
    endif()
    string(APPEND plain "${before}${code}")
  endwhile()
  set(${result} "${plain}${text}" PARENT_SCOPE)
endfunction()

# Sets `result` to `heading` underlined with `mark`.
function(readme_heading heading mark result)
  string(LENGTH "${heading}" length)
  string(REPEAT "${mark}" ${length} rule)
  set(${result} "${heading}\n${rule}\n" PARENT_SCOPE)
endfunction()

# Sets `result` to the Markdown text `markdown` as plain text.
function(readme_text markdown result)
  # Lines as a CMake list: the characters a list gives meaning to are
  # stood in for until each line is taken out.
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(ASCII 4 backslash)
  string(REPLACE ";" "${semicolon}" markdown "${markdown}")
  string(REPLACE "[" "${open}" markdown "${markdown}")
  string(REPLACE "]" "${close}" markdown "${markdown}")
  string(REPLACE "\\" "${backslash}" markdown "${markdown}")
  string(REPLACE "\n" ";" lines "${markdown}")

  set(text "")
  set(paragraph "")    # the paragraph being gathered, and its prefixes
  set(first "")
  set(rest "")
  set(item "")         # "  " within a list item
  set(in_table OFF)
  set(blank OFF)       # a blank line is owed before the next block
  foreach(line IN LISTS lines)
    string(REPLACE "${semicolon}" ";" line "${line}")
    string(REPLACE "${open}" "[" line "${line}")
    string(REPLACE "${close}" "]" line "${line}")
    string(REPLACE "${backslash}" "\\" line "${line}")

    # A paragraph ends at a blank line, a heading, a table, a list item.
    if(NOT paragraph STREQUAL "" AND
       (line STREQUAL "" OR line MATCHES "^(#|\\||- )"))
      readme_plain("${paragraph}" OFF paragraph)
      readme_fill("${paragraph}" "${first}" "${rest}" filled)
      string(APPEND text "${filled}")
      set(paragraph "")
    endif()
    if(NOT line MATCHES "^\\|")
      set(in_table OFF)
    endif()
    if(line STREQUAL "")
      if(NOT text STREQUAL "")
        set(blank ON)
      endif()
      continue()
    endif()
    if(blank)
      string(APPEND text "\n")
      set(blank OFF)
    endif()

    if(line MATCHES "^(#+) (.*)$")
      # The title underlined with '=', a section with '-' after two
      # blank lines.
      set(item "")
      if(CMAKE_MATCH_1 STREQUAL "#")
        readme_heading("${CMAKE_MATCH_2}" "=" heading)
      else()
        if(NOT text STREQUAL "")
          string(APPEND text "\n")
        endif()
        readme_heading("${CMAKE_MATCH_2}" "-" heading)
      endif()
      string(APPEND text "${heading}")
    elseif(line MATCHES "^\\|")
      # A table: its head and the rule below it go; each row is its
      # first cell, then each other cell filled below it.
      if(NOT in_table OR line MATCHES "^\\|[-:| ]+\\|$")
        set(in_table ON)
        continue()
      endif()
      string(REGEX MATCH "^\\| *(.*[^ ]) *\\|$" cells "${line}")
      set(cells "${CMAKE_MATCH_1}")
      string(FIND "${cells}" " | " at)
      string(SUBSTRING "${cells}" 0 ${at} term)
      readme_plain("${term}" ON term)
      readme_fill("${term}" "    " "    " filled)
      string(APPEND text "${filled}")
      while(at GREATER_EQUAL 0)
        math(EXPR at "${at} + 3")
        string(SUBSTRING "${cells}" ${at} -1 cells)
        string(FIND "${cells}" " | " at)
        string(SUBSTRING "${cells}" 0 ${at} cell)
        readme_plain("${cell}" OFF cell)
        readme_fill("${cell}" "        " "        " filled)
        string(APPEND text "${filled}")
      endwhile()
    elseif(line MATCHES "^- (.*)$")
      set(item "  ")
      set(paragraph "${CMAKE_MATCH_1}")
      set(first "- ")
      set(rest "  ")
    elseif(NOT paragraph STREQUAL "")
      string(APPEND paragraph " ${line}")
    else()
      # Indented less than a list item's text, the line is out of the
      # list; indented four more, it is code, which stands as it is.
      string(REGEX MATCH "^ +" indent "${line}")
      string(LENGTH "${indent}" indent)
      string(LENGTH "${item}" item_indent)
      if(indent LESS item_indent)
        set(item "")
        set(item_indent 0)
      endif()
      math(EXPR code_indent "${item_indent} + 4")
      if(indent GREATER_EQUAL code_indent)
        string(APPEND text "${line}\n")
      else()
        set(paragraph "${line}")
        set(first "${item}")
        set(rest "${item}")
      endif()
    endif()
  endforeach()
  if(NOT paragraph STREQUAL "")
    readme_plain("${paragraph}" OFF paragraph)
    readme_fill("${paragraph}" "${first}" "${rest}" filled)
    string(APPEND text "${filled}")
  endif()

  string(REGEX MATCH "[^\n]*[^\n -~][^\n]*" beyond "${text}")
  if(NOT beyond STREQUAL "")
    message(FATAL_ERROR "The Windows README.txt would hold a character beyond ASCII, which "
                        "packaging/windows_readme.cmake does not turn into one, in:\n${beyond}")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

function(windows_readme readme template output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme} ${template})
  # (A checkout with Windows line ends has a CR at the end of each line.)
  file(READ ${readme} markdown)
  string(REPLACE "\r" "" markdown "${markdown}")
  # The opening paragraph: from the first line after the title to the
  # first blank line.
  string(REGEX MATCH "^# [^\n]*\n+([^\n]+\n)+" README_OPENING "${markdown}")
  string(REGEX REPLACE "^# [^\n]*\n+" "" README_OPENING "${README_OPENING}")
  if(README_OPENING STREQUAL "")
    message(FATAL_ERROR "${readme} has no title and opening paragraph for the Windows README.txt")
  endif()
  # Each section, from its heading to the next heading.
  set(README_SECTIONS "")
  foreach(section ${ARGN})
    string(FIND "${markdown}" "\n## ${section}\n" at)
    if(at LESS 0)
      message(FATAL_ERROR "${readme} has no section \"## ${section}\" for the Windows README.txt")
    endif()
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${markdown}" ${at} -1 body)
    string(REGEX MATCH "^[^\n]*\n(([^#\n][^\n]*)?\n)*" body "${body}")
    string(APPEND README_SECTIONS "${body}\n")
  endforeach()

  file(READ ${template} head)
  string(REPLACE "\r" "" head "${head}")
  string(CONFIGURE "${head}" head @ONLY)
  readme_text("${head}" text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()
