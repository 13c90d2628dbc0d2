# The documents stay true to the tree.  In `backticks` and in the commands
# of indented blocks, every file name (a word with a '/', or ending in an
# extension such as .cpp or .tar.gz) names something real; every preset named
# after --preset is a preset of the kind its command takes; every XBM2PBM_
# name, -D or -U option and name in the first column of a table of options
# is one the build or the tests use, as a whole word, and every CMAKE_ or
# CPACK_ name one CMake knows or the build uses; every relative link leads
# to a file, and to a heading there where it names one.
# Each fault is listed, one line each; any fault fails.
#     cmake -DSOURCE_DIR=<tree> [-DDOCS_DIR=<folder>] -P docs_check.cmake
# Documents found in DOCS_DIR (at their places in the tree) stand in for the
# tree's: the check's own test plants faults there.
cmake_minimum_required(VERSION 3.20)

set(documents README.md BUILDING.md HACKING.md docs/platforms.md bench/README.md
              fuzz/README.md packaging/README.md)
set(faults "")
macro(fault text)
  list(APPEND faults "${document}: ${text}")
endmacro()

# A path as the documents see it: from DOCS_DIR where it is there.
function(document_path relative result)
  if(DOCS_DIR AND EXISTS ${DOCS_DIR}/${relative})
    set(${result} ${DOCS_DIR}/${relative} PARENT_SCOPE)
  else()
    set(${result} ${SOURCE_DIR}/${relative} PARENT_SCOPE)
  endif()
endfunction()

# The tree: every file and folder but git's and the builds' (build/, and
# any other folder with a CMakeCache.txt), a path a line.
file(GLOB top_entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
list(REMOVE_ITEM top_entries build .git)
set(tree_paths "")
foreach(entry ${top_entries})
  if(EXISTS ${SOURCE_DIR}/${entry}/CMakeCache.txt)
    continue()
  endif()
  list(APPEND tree_paths ${entry})
  if(IS_DIRECTORY ${SOURCE_DIR}/${entry})
    file(GLOB_RECURSE below LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${entry}/*)
    list(APPEND tree_paths ${below})
  endif()
endforeach()
list(JOIN tree_paths "\n" tree)
set(tree "\n${tree}\n")

# Presets of each kind, from CMakePresets.json and the files it includes;
# hidden ones cannot be named on a command line.
set(preset_files ${SOURCE_DIR}/CMakePresets.json)
set(index 0)
list(LENGTH preset_files count)
while(index LESS count)
  list(GET preset_files ${index} preset_file)
  get_filename_component(preset_folder ${preset_file} DIRECTORY)
  file(READ ${preset_file} json)
  string(JSON includes ERROR_VARIABLE missing LENGTH "${json}" include)
  if(NOT missing AND includes GREATER 0)
    math(EXPR last "${includes} - 1")
    foreach(i RANGE ${last})
      string(JSON included GET "${json}" include ${i})
      get_filename_component(included ${included} ABSOLUTE BASE_DIR ${preset_folder})
      if(NOT included IN_LIST preset_files)
        list(APPEND preset_files ${included})
      endif()
    endforeach()
  endif()
  foreach(kind configure build test package workflow)
    string(JSON presets_of_kind ERROR_VARIABLE missing LENGTH "${json}" ${kind}Presets)
    if(missing OR presets_of_kind EQUAL 0)
      continue()
    endif()
    math(EXPR last "${presets_of_kind} - 1")
    foreach(i RANGE ${last})
      string(JSON name GET "${json}" ${kind}Presets ${i} name)
      string(JSON hidden ERROR_VARIABLE visible GET "${json}" ${kind}Presets ${i} hidden)
      if(visible OR NOT hidden)
        list(APPEND ${kind}_presets ${name})
        list(APPEND presets ${name})
      endif()
    endforeach()
  endforeach()
  math(EXPR index "${index} + 1")
  list(LENGTH preset_files count)
endwhile()

# What the build files, scripts and tests say (not this check and its
# test, which name faults on purpose).
set(code_files ${tree_paths})
list(FILTER code_files INCLUDE REGEX
     "(^|/)CMakeLists\\.txt$|\\.(cmake|sh)$|^tests/.*\\.(cpp|h)$|^(bench|\\.ci)/run$")
list(FILTER code_files EXCLUDE REGEX "^tests/docs_check")
set(code "\n")
foreach(path ${code_files})
  file(READ ${SOURCE_DIR}/${path} text)
  string(APPEND code "${text}\n")
endforeach()
string(REPLACE ";" "," code "${code}")
# Its identifiers, each once (a -D or -U before one is no part of it).
string(REGEX REPLACE "-([DU])([A-Z_])" "-\\1 \\2" identifiers "${code}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" identifiers "${identifiers}")
list(REMOVE_DUPLICATES identifiers)
# Its names of files and paths, each once and a name a line, with its own
# placeholders (${variable}, $variable, <placeholder>, @VARIABLE@) as `*`;
# the programs the build makes (fuzz_${target} is fuzz_*); and the file
# names it writes as patterns, such as *-win64.zip.
string(REGEX REPLACE "\\$({[^}\n]*}|[A-Za-z_][A-Za-z0-9_]*|[0-9])|<[a-z][a-z0-9_-]*>|@[A-Z_]+@" "*"
       code_names "${code}")
string(REGEX MATCHALL "add_executable\\([^ )\n]+" targets "${code_names}")
list(TRANSFORM targets REPLACE "^add_executable\\(" "")
set(name_chars "A-Za-z0-9_.+*~-")
string(REGEX MATCHALL "[/${name_chars}]+" code_names "${code_names}")
list(REMOVE_DUPLICATES code_names)
set(code_patterns ${code_names})
list(FILTER code_patterns INCLUDE REGEX "\\*[^/]*\\.[A-Za-z][A-Za-z0-9]*$")
list(TRANSFORM code_patterns REPLACE ".*/" "")
list(FILTER code_patterns EXCLUDE REGEX "^\\**(\\.[A-Za-z][A-Za-z0-9]*)+$")
list(JOIN code_names "\n" code_names)
set(code_names "\n${code_names}\n")

# Whether CMake knows a CMAKE_ or CPACK_ variable; <LANG>, <CONFIG> and the
# like in its list stand for any part but the first (<PackageName>_ROOT
# names no CMAKE_ variable).  The list is asked for once, when the
# build's own names do not settle it.
function(known_to_cmake name result)
  if(NOT DEFINED cmake_variables)
    execute_process(COMMAND ${CMAKE_COMMAND} --help-variable-list OUTPUT_VARIABLE cmake_variables)
    string(REGEX MATCHALL "[^\n]+" cmake_variables "${cmake_variables}")
    set(cmake_variable_patterns ${cmake_variables})
    list(FILTER cmake_variable_patterns INCLUDE REGEX "^(CMAKE|CPACK)_.*<")
    list(TRANSFORM cmake_variable_patterns REPLACE "<[^>]*>" "[A-Za-z0-9_]+")
    set(cmake_variables "${cmake_variables}" PARENT_SCOPE)
    set(cmake_variable_patterns "${cmake_variable_patterns}" PARENT_SCOPE)
  endif()
  set(known FALSE)
  if(name IN_LIST cmake_variables)
    set(${result} TRUE PARENT_SCOPE)
    return()
  endif()
  foreach(pattern ${cmake_variable_patterns})
    if(name MATCHES "^${pattern}$")
      set(known TRUE)
      break()
    endif()
  endforeach()
  set(${result} ${known} PARENT_SCOPE)
endfunction()

# Sets `result` to the regular expression of a name with `*` in it, each
# `*` standing for `any`.
function(glob_pattern glob any result)
  string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${glob}")
  string(REPLACE "*" "${any}" pattern "${pattern}")
  set(${result} "${pattern}" PARENT_SCOPE)
endfunction()

# Whether the code names a file name or path (`*` standing for any part of
# a name) as a whole word, or, for a bare name with a `*`, writes a
# pattern that matches it (*-win64.zip).
function(named_by_code word result)
  glob_pattern("${word}" "[${name_chars}]*" pattern)
  set(named FALSE)
  if(code_names MATCHES "[\n/]${pattern}\\.?[\n/]")
    set(named TRUE)
  elseif(word MATCHES "\\*" AND NOT word MATCHES "/")
    foreach(code_pattern ${code_patterns})
      glob_pattern("${code_pattern}" ".*" code_pattern)
      if(word MATCHES "^${code_pattern}$")
        set(named TRUE)
        break()
      endif()
    endforeach()
  endif()
  set(${result} ${named} PARENT_SCOPE)
endfunction()

# Whether a file name or path names something real.  <placeholder>, `*`
# and `...` stand for any part of a name; a leading `-`, `_` or `.` marks
# the end of a name (`_arm64.deb`).
function(resolves word document_folder result)
  string(REGEX REPLACE "<[^>]*>|\\.\\.\\." "*" word "${word}")
  string(REGEX REPLACE "^(\\./|\\$PWD/)" "" word "${word}")
  if(word MATCHES "^[-_.][^./]")
    set(word "*${word}")
  endif()
  # Outside the tree, on the reader's system.
  if(word MATCHES "^~?/")
    set(${result} TRUE PARENT_SCOPE)
    return()
  endif()
  if(word MATCHES "^\\.\\./" AND document_folder)
    cmake_path(SET word NORMALIZE "${document_folder}/${word}")
  endif()
  # In the tree, from its top or under any folder: a path from the
  # document's folder or from a folder the text is about, a bare name
  # anywhere.
  if(NOT word MATCHES "^(build|\\.git)/|\\*" AND EXISTS ${SOURCE_DIR}/${word})
    set(${result} TRUE PARENT_SCOPE)
    return()
  endif()
  glob_pattern("${word}" "[^/\n]*" pattern)
  if(tree MATCHES "\n([^\n]*/)?${pattern}\n")
    set(${result} TRUE PARENT_SCOPE)
    return()
  endif()
  # Named by the build, a script or a test: a file they make or use, an
  # install path, a download.
  named_by_code("${word}" named)
  if(named)
    set(${result} TRUE PARENT_SCOPE)
    return()
  endif()
  # A build's output, build/<preset>/<the tree's folders>/<name>: the
  # preset a real one, the name one the build gives (.exe on Windows).
  if(word MATCHES "^build/([^/]+)(/(.*/)?([^/]+))?$")
    set(preset ${CMAKE_MATCH_1})
    set(folders ${CMAKE_MATCH_3})
    set(name ${CMAKE_MATCH_4})
    string(REGEX REPLACE "\\.exe$" "" program "${name}")
    set(named TRUE)
    if(name)
      named_by_code("${name}" named)
    endif()
    foreach(target ${targets})
      string(REPLACE "*" ".*" target "${target}")
      if(program MATCHES "^${target}$")
        set(named TRUE)
      endif()
    endforeach()
    if((preset STREQUAL "*" OR preset IN_LIST configure_presets) AND named
       AND (NOT folders OR IS_DIRECTORY ${SOURCE_DIR}/${folders}))
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endif()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# GitHub's anchor of a heading: lower case, punctuation dropped, blanks as '-'.
function(anchors_of file result)
  file(STRINGS ${file} headings REGEX "^#+ ")
  set(anchors "")
  foreach(heading ${headings})
    string(REGEX REPLACE "^#+ +" "" heading "${heading}")
    string(TOLOWER "${heading}" heading)
    string(REGEX REPLACE "[^a-z0-9 _-]" "" heading "${heading}")
    string(REPLACE " " "-" heading "${heading}")
    list(APPEND anchors ${heading})
  endforeach()
  set(${result} ${anchors} PARENT_SCOPE)
endfunction()

foreach(document ${documents})
  document_path(${document} path)
  if(NOT EXISTS ${path})
    list(APPEND faults "${document}: missing")
    continue()
  endif()
  get_filename_component(folder ${document} DIRECTORY)
  file(READ ${path} text)
  # A semicolon would split CMake's lists, and a bracket group them: a
  # link's "](" becomes a mark of its own, and brackets go.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "](" "@LINK@(" text "${text}")
  string(REGEX REPLACE "[][]" "" text "${text}")

  # File names in backticks (a span may run over a line's end, not over a
  # blank line), and in the commands of indented blocks.  A word is a file
  # name when it has a '/' or ends in a dot and an extension that starts
  # with a letter, and has only a file name's characters: an option
  # (--plain), a command (cmake), an identifier (xbm_read), a regular
  # expression or a registry key is none; a URL splits at its ':' into a
  # word and a path outside the tree.  A '.' or '/' that ends a word ends
  # a sentence or a folder's name.
  string(REGEX MATCHALL "`([^`\n]|\n[^`\n])+`" spans "${text}")
  string(REGEX MATCHALL "\n    [^\n]+" commands "${text}")
  string(REGEX MATCHALL "[^ \n`'\"()=,:;]+" words "${spans} ${commands}")
  list(REMOVE_DUPLICATES words)
  foreach(word ${words})
    string(REGEX REPLACE "\\.\\.\\.$" "<...>" word "${word}")
    if(NOT word MATCHES "^(\\$PWD/)?[A-Za-z0-9_.+~*<>/-]+$"
       OR NOT word MATCHES "/|\\.[A-Za-z][A-Za-z0-9]*\\.?$")
      continue()
    endif()
    string(REGEX REPLACE "(.)[./]$" "\\1" word "${word}")
    resolves("${word}" "${folder}" real)
    if(NOT real)
      fault("names `${word}`, which is neither in the tree nor named by the build")
    endif()
  endforeach()

  # Presets, of the kind the command takes; one named without its command
  # may be of any kind.
  set(command_preset "(cmake|ctest|cpack)[^&|\n`]*--preset[ =]+[A-Za-z0-9_.-]+")
  string(REGEX MATCHALL "${command_preset}" named "${text}")
  foreach(command ${named})
    string(REGEX REPLACE ".*--preset[ =]+" "" preset "${command}")
    if(command MATCHES "^ctest")
      set(kind test)
    elseif(command MATCHES "^cpack")
      set(kind package)
    elseif(command MATCHES " --workflow")
      set(kind workflow)
    elseif(command MATCHES " --build")
      set(kind build)
    else()
      set(kind configure)
    endif()
    if(NOT preset IN_LIST ${kind}_presets)
      fault("names the ${kind} preset ${preset}, which is not one")
    endif()
  endforeach()
  string(REGEX REPLACE "${command_preset}" "" rest "${text}")
  string(REGEX MATCHALL "--preset[ =]+[A-Za-z0-9_.-]+" named "${rest}")
  foreach(preset ${named})
    string(REGEX REPLACE "--preset[ =]+" "" preset "${preset}")
    if(NOT preset IN_LIST presets)
      fault("names the preset ${preset}, which is not one")
    endif()
  endforeach()

  # Options and variables of the build and the tests, as whole words:
  # those set (-DNAME= or -D NAME=) or unset (-UNAME or -U NAME), those
  # with the build's or CMake's prefix, and those in the first column of
  # a table of options.
  string(REGEX MATCHALL "-D ?[A-Za-z_][A-Za-z0-9_]*[:=]" names "${text}")
  string(REGEX MATCHALL "[ \n`'\"(=]-U ?[A-Za-z_][A-Za-z0-9_]*[^A-Za-z0-9_*?]" unset "${text}")
  string(REGEX REPLACE "-D([A-Z])" "-D \\1" spaced " ${text}")
  string(REGEX MATCHALL "[^A-Za-z0-9_](XBM2PBM|CMAKE|CPACK)_[A-Za-z0-9_]+" variables "${spaced}")
  list(APPEND names ${unset} ${variables})
  list(TRANSFORM names REPLACE "^([^A-Za-z0-9_]?-[DU] ?|[^A-Za-z0-9_])|[^A-Za-z0-9_]$" "")
  string(REGEX MATCHALL "\n *\\|? *[Oo]ption *\\|[^\n]*\n *\\|? *:?-+[-:| ]*(\n[^\n]*\\|[^\n]*)*"
         tables "${text}")
  string(REGEX MATCHALL "\n[^\n]+" rows "${tables}")
  foreach(row ${rows})
    string(REGEX REPLACE "^\n *\\|? *([^|]*[^| ]).*" "\\1" cell "${row}")
    # A bare name, or each name in backticks (`A`, `B`).
    string(REGEX MATCHALL "^[A-Za-z_][A-Za-z0-9_]*$|`[A-Za-z_][A-Za-z0-9_]*`" cell "${cell}")
    list(TRANSFORM cell REPLACE "`" "")
    list(FILTER cell EXCLUDE REGEX "^[Oo]ption$")
    list(APPEND names ${cell})
  endforeach()
  list(REMOVE_DUPLICATES names)
  foreach(name ${names})
    if(name IN_LIST identifiers)
      continue()
    endif()
    set(known FALSE)
    if(name MATCHES "^(CMAKE|CPACK)_")
      known_to_cmake(${name} known)
    endif()
    if(NOT known)
      fault("names ${name}, which neither CMake nor the build and the tests use")
    endif()
  endforeach()

  # Relative links, and the headings they name.
  string(REGEX MATCHALL "@LINK@\\([^)]+\\)" links "${text}")
  foreach(link ${links})
    string(REGEX REPLACE "^@LINK@\\(|\\)$" "" link "${link}")
    if(link MATCHES "^[a-z]+:")
      continue()
    endif()
    string(REGEX MATCH "#.*$" anchor "${link}")
    string(REGEX REPLACE "#.*$" "" target "${link}")
    if(target STREQUAL "")
      set(target_path ${path})
    else()
      if(folder)
        cmake_path(SET target NORMALIZE "${folder}/${target}")
      endif()
      document_path("${target}" target_path)
    endif()
    if(NOT EXISTS ${target_path})
      fault("links to ${link}, which leads nowhere")
    elseif(anchor AND NOT IS_DIRECTORY ${target_path})
      string(SUBSTRING "${anchor}" 1 -1 anchor)
      anchors_of(${target_path} anchors)
      if(NOT anchor IN_LIST anchors)
        fault("links to ${link}, a heading that is not there")
      endif()
    endif()
  endforeach()
endforeach()

# One line a fault (an error's message would be wrapped).
if(faults)
  list(JOIN faults "\n" listed)
  list(LENGTH faults count)
  message(NOTICE "${listed}")
  message(FATAL_ERROR "The documents say what is not so (faults above: ${count})")
endif()
list(LENGTH documents checked)
message(STATUS "${checked} documents checked: every name and link holds")
