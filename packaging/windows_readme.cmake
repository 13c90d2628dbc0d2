# The Windows zip's README.txt, made from the sources' README.md so that
# the two cannot drift apart: the template (packaging/windows/README.txt,
# Markdown with @VARIABLES@: a short head of its own) takes README.md's
# opening paragraph as @README_OPENING@ and the sections a Windows user
# needs as @README_SECTIONS@, and the whole is turned into plain text with
# Windows line ends.  Plain text here is what the Markdown reads as:
# headings underlined, paragraphs and list items filled to 76 columns,
# code blocks as they stand, a table as its first column with the rest
# indented below, sub-headings (###) underlined with '~', no marks
# (`code`, **strong**, [links](...)), and no character beyond ASCII, which
# any Notepad shows.  Anything else (HTML, another kind of list, a deeper
# heading, a level-1 heading inside a section, a code span that does not
# close, a character with no plain form, ...) stops the configure with a
# message naming its line (README.md:NN), rather than reach the zip
# garbled or not at all.
#     windows_readme(README.md TEMPLATE OUTPUT SECTION...)

set(readme_width 76)
# Each line carries its origin (README.md:12) before it, between two of
# this character, until it is rendered.
string(ASCII 5 readme_mark)
# A code span, once found, stands between these two until it is rendered.
string(ASCII 6 readme_code_open)
string(ASCII 7 readme_code_close)

# Sets `result` to `text` with each line's origin before it, the first
# line being line `line` of `file`.
function(readme_label text file line result)
  set(labelled "")
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" at)
    if(at LESS 0)
      string(LENGTH "${text}" at)
    endif()
    string(SUBSTRING "${text}" 0 ${at} one)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(APPEND labelled "${readme_mark}${file}:${line}${readme_mark}${one}\n")
    math(EXPR line "${line} + 1")
  endwhile()
  set(${result} "${labelled}" PARENT_SCOPE)
endfunction()

# Sets `result` to the number of the line at which `offset` falls in `text`.
function(readme_line_at text offset result)
  string(SUBSTRING "${text}" 0 ${offset} before)
  string(REGEX REPLACE "[^\n]" "" before "${before}")
  string(LENGTH "${before}" lines)
  math(EXPR lines "${lines} + 1")
  set(${result} ${lines} PARENT_SCOPE)
endfunction()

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

# Sets `result` to `text` with each code span in it between the two marks
# of code: a run of backticks opens one and the next run of exactly as
# many closes it; what is between stands as written, less one space at
# each end where both have one and it is not all spaces.  A run that no
# run closes stands as written where `unclosed` is LITERAL; where it is
# OPEN, the span goes on past the text's end (the rest of the text is its,
# without the closing mark), and `open_result` is set to the run.
function(readme_spans text unclosed result open_result)
  set(marked "")
  set(open "")
  while(text MATCHES "^([^`]*)(`+)(.*)$")
    string(APPEND marked "${CMAKE_MATCH_1}")
    set(run "${CMAKE_MATCH_2}")
    set(text "${CMAKE_MATCH_3}")
    string(LENGTH "${run}" length)
    set(code "")
    set(rest "${text}")
    set(closed OFF)
    while(rest MATCHES "^([^`]*)(`+)(.*)$")
      string(APPEND code "${CMAKE_MATCH_1}")
      set(rest "${CMAKE_MATCH_3}")
      string(LENGTH "${CMAKE_MATCH_2}" other)
      if(other EQUAL length)
        set(closed ON)
        break()
      endif()
      string(APPEND code "${CMAKE_MATCH_2}")
    endwhile()
    if(closed)
      if(NOT code MATCHES "^ *$")
        if(code MATCHES "^ (.*) $")
          set(code "${CMAKE_MATCH_1}")
        endif()
      endif()
      string(APPEND marked "${readme_code_open}${code}${readme_code_close}")
      set(text "${rest}")
    elseif(unclosed STREQUAL "OPEN")
      string(APPEND marked "${readme_code_open}${text}")
      set(open "${run}")
      set(text "")
    else()
      string(APPEND marked "${run}")
    endif()
  endwhile()
  set(${result} "${marked}${text}" PARENT_SCOPE)
  set(${open_result} "${open}" PARENT_SCOPE)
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
  readme_spans("${text}" LITERAL text open)
  if(NOT term)
    string(REGEX REPLACE "${readme_code_open}([^${readme_code_close}]* [^${readme_code_close}]*)${readme_code_close}"
           "\"\\1\"" text "${text}")
  endif()
  string(REGEX REPLACE "[${readme_code_open}${readme_code_close}]" "" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# Sets `result` to `heading` underlined with `mark`.
function(readme_heading heading mark result)
  string(LENGTH "${heading}" length)
  string(REPEAT "${mark}" ${length} rule)
  set(${result} "${heading}\n${rule}\n" PARENT_SCOPE)
endfunction()

# Stops the configure: line `label` holds `what`, which the plain text
# cannot show.
function(readme_unrenderable label what line)
  message(FATAL_ERROR "${label}: the Windows README.txt (packaging/windows_readme.cmake) has no "
                      "plain form for ${what}:\n  ${line}")
endfunction()

# Stops the configure if `text`, as it stands in the plain text, holds a
# character beyond printable ASCII.
function(readme_check_characters label text line)
  string(REGEX MATCH "[^ -~]+" beyond "${text}")
  if(NOT beyond STREQUAL "")
    readme_unrenderable("${label}" "a character beyond printable ASCII (${beyond})" "${line}")
  endif()
endfunction()

# Stops the configure if the Markdown line `line` (not code) holds what the
# plain text cannot render.  A code span stands as it is; `in_span` is the
# run of backticks that opened one going on from the line before (or
# nothing), and `span_result` is set to the one going on to the next.
function(readme_check label line in_span span_result)
  set(text "${line}")
  if(NOT in_span STREQUAL "")
    # Apart from the line, whose own backticks would lengthen the run.
    set(text "${in_span} ${line}")
  endif()
  readme_spans("${text}" OPEN prose open)
  string(REGEX REPLACE "${readme_code_open}[^${readme_code_close}]*${readme_code_close}?" ""
         prose "${prose}")
  string(REPLACE "**" "" unmarked "${prose}")

  set(what "")
  if(line MATCHES "^####+ ")
    set(what "a heading below the third level (####)")
  elseif(line MATCHES "^(   |  | )#+( |$)")
    set(what "an indented heading")
  elseif(line MATCHES "^ *([*+]|[0-9]+[.)]) ")
    set(what "a list item that does not start with \"- \"")
  elseif(line MATCHES "^ +- ")
    set(what "a nested list")
  elseif(line MATCHES "^ *>")
    set(what "a block quote")
  elseif(line MATCHES "^ *(```|~~~)")
    set(what "a fenced code block (code is indented by four)")
  elseif(line MATCHES "^ *(--+|=+|\\*\\*\\*+|___+) *$")
    set(what "a rule, or a heading underlined")
  elseif(line MATCHES "^\\|" AND NOT line MATCHES "\\|$")
    set(what "a table row that does not end in |")
  elseif(line MATCHES "^ *\\[[^]]*\\]:")
    set(what "a link reference definition")
  elseif(prose MATCHES "<[A-Za-z/!?]|&[A-Za-z#][A-Za-z0-9]*;")
    set(what "HTML (a tag, an autolink or an entity)")
  elseif(prose MATCHES "!\\[")
    set(what "an image")
  elseif(prose MATCHES "\\]\\[")
    set(what "a reference link")
  elseif(unmarked MATCHES "\\*|~~|(^|[^A-Za-z0-9_])_+[^ _]|[^ _]_+($|[^A-Za-z0-9_])")
    set(what "emphasis other than **strong**")
  elseif(prose MATCHES "\\\\[^A-Za-z0-9 ]|\\\\$|  $")
    set(what "a backslash escape or a hard line break")
  endif()
  if(NOT what STREQUAL "")
    readme_unrenderable("${label}" "${what}" "${line}")
  endif()
  readme_plain("${line}" OFF plain)
  readme_check_characters("${label}" "${plain}" "${line}")
  set(${span_result} "${open}" PARENT_SCOPE)
endfunction()

# Stops the configure if a code span is still open, the run of backticks
# `in_span` having opened it on line `label`, `line`, at the end of its
# paragraph, heading or table row.
function(readme_check_closed in_span label line)
  if(NOT in_span STREQUAL "")
    readme_unrenderable("${label}" "a code span that does not close (${in_span} opens it)" "${line}")
  endif()
endfunction()

# Sets `result` to the Markdown text `markdown`, each line labelled with
# its origin, as plain text.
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
  set(in_span "")      # the run that opened a code span going on from the
  set(span_label "")   # paragraph's last line, and that line
  set(span_line "")
  set(blank OFF)       # a blank line is owed before the next block
  foreach(line IN LISTS lines)
    string(REPLACE "${semicolon}" ";" line "${line}")
    string(REPLACE "${open}" "[" line "${line}")
    string(REPLACE "${close}" "]" line "${line}")
    string(REPLACE "${backslash}" "\\" line "${line}")
    # The line's origin: the last label before it (a template's line that
    # a section replaced carries the template's, then the section's).
    set(label "")
    if(line MATCHES "${readme_mark}([^${readme_mark}]*)${readme_mark}[^${readme_mark}]*$")
      set(label "${CMAKE_MATCH_1}")
    endif()
    string(REGEX REPLACE "${readme_mark}[^${readme_mark}]*${readme_mark}" "" line "${line}")
    if(line MATCHES "^ *$")
      set(line "")
    endif()

    # A paragraph ends at a blank line, a heading, a table, a list item.
    if(NOT paragraph STREQUAL "" AND
       (line STREQUAL "" OR line MATCHES "^(#+ |\\||- )"))
      readme_check_closed("${in_span}" "${span_label}" "${span_line}")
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

    # Out of a paragraph, a line indented less than a list item's text is
    # out of the list; indented four more, it is code, which stands as it
    # is.
    if(paragraph STREQUAL "" AND NOT line MATCHES "^(#+ |\\||- )")
      string(REGEX MATCH "^ +" indent "${line}")
      string(LENGTH "${indent}" indent)
      string(LENGTH "${item}" item_indent)
      if(indent LESS item_indent)
        set(item "")
        set(item_indent 0)
      endif()
      math(EXPR code_indent "${item_indent} + 4")
      if(indent GREATER_EQUAL code_indent)
        readme_check_characters("${label}" "${line}" "${line}")
        string(APPEND text "${line}\n")
        continue()
      endif()
    endif()
    if(in_span STREQUAL "")
      set(span_label "${label}")
      set(span_line "${line}")
    endif()
    readme_check("${label}" "${line}" "${in_span}" in_span)
    if(line MATCHES "^(#+ |\\|)")
      readme_check_closed("${in_span}" "${span_label}" "${span_line}")
    endif()

    if(line MATCHES "^(#+) (.*)$")
      # The title underlined with '=', a section with '-' after two blank
      # lines, a sub-heading with '~' after one.
      set(item "")
      string(LENGTH "${CMAKE_MATCH_1}" level)
      readme_plain("${CMAKE_MATCH_2}" ON heading)
      if(NOT text STREQUAL "" AND NOT text MATCHES "\n\n$")
        string(APPEND text "\n")
      endif()
      if(level EQUAL 1)
        readme_heading("${heading}" "=" heading)
      elseif(level EQUAL 2)
        if(NOT text STREQUAL "")
          string(APPEND text "\n")
        endif()
        readme_heading("${heading}" "-" heading)
      else()
        readme_heading("${heading}" "~" heading)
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
      set(paragraph "${line}")
      set(first "${item}")
      set(rest "${item}")
    endif()
  endforeach()
  if(NOT paragraph STREQUAL "")
    readme_check_closed("${in_span}" "${span_label}" "${span_line}")
    readme_plain("${paragraph}" OFF paragraph)
    readme_fill("${paragraph}" "${first}" "${rest}" filled)
    string(APPEND text "${filled}")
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
  string(REGEX MATCH "^# [^\n]*\n+" title "${markdown}")
  string(REGEX MATCH "^# [^\n]*\n+([^\n]+\n)+" README_OPENING "${markdown}")
  string(REGEX REPLACE "^# [^\n]*\n+" "" README_OPENING "${README_OPENING}")
  if(README_OPENING STREQUAL "")
    message(FATAL_ERROR "${readme} has no title and opening paragraph for the Windows README.txt")
  endif()
  string(LENGTH "${title}" at)
  readme_line_at("${markdown}" ${at} line)
  readme_label("${README_OPENING}" ${readme} ${line} README_OPENING)
  # Each section, from its heading to the next heading of its level or
  # above: its sub-headings (###) stay in it.
  set(README_SECTIONS "")
  foreach(section ${ARGN})
    string(FIND "${markdown}" "\n## ${section}\n" at)
    if(at LESS 0)
      message(FATAL_ERROR "${readme} has no section \"## ${section}\" for the Windows README.txt")
    endif()
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${markdown}" ${at} -1 from)
    string(REGEX MATCH "^[^\n]*\n(([^#\n][^\n]*|#[^# \n][^\n]*|##[^# \n][^\n]*|###[^\n]*)?\n)*"
           body "${from}")
    # A level-1 heading would end it, the rest of it lost: the title is
    # README.md's one level-1 heading.
    string(LENGTH "${body}" length)
    string(SUBSTRING "${from}" ${length} -1 next)
    if(next MATCHES "^(#( [^\n]*)?)(\n|$)")
      math(EXPR end "${at} + ${length}")
      readme_line_at("${markdown}" ${end} end)
      readme_unrenderable("${readme}:${end}" "a level-1 heading inside the section \"${section}\""
                          "${CMAKE_MATCH_1}")
    endif()
    readme_line_at("${markdown}" ${at} line)
    readme_label("${body}\n" ${readme} ${line} body)
    string(APPEND README_SECTIONS "${body}")
  endforeach()

  file(READ ${template} head)
  string(REPLACE "\r" "" head "${head}")
  readme_label("${head}" ${template} 1 head)
  string(CONFIGURE "${head}" head @ONLY)
  readme_text("${head}" text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()
