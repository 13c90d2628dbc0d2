# The documents stay true to the tree and to the program.  In `backticks`
# and in the commands of indented blocks, every file name (a word with a
# '/', or ending in an extension such as .cpp or .tar.gz) names something
# real, a build's output only in the folder where a preset's build makes
# it (nothing of a folder that build leaves out, and of the benchmark
# variants only those of its processor family); every preset named after
# --preset is a preset of the kind its command takes; every -D or -U
# option and name in the first column of a table of options is one a user
# can set, every other XBM2PBM_ name one the build or the tests use, as a
# whole word, and every CMAKE_ or CPACK_ name one CMake knows or the build
# uses; every relative link leads to a file, and to a heading there where
# it names one.  The README's table of the program's options lists the
# options --help lists, in its order; its table of messages and the manual
# page's list hold the same messages with the same meanings, and the
# program refuses as out of range the dimensions that meaning's bounds say
# (docs_check_readme.cmake).
# Each fault is listed, one line each, as <document>:<line>: <fault>; any
# fault fails.
#     cmake -DSOURCE_DIR=<tree> -DPROGRAM=<xbm2pbm> [-DDOCS_DIR=<folder>] -P docs_check.cmake
# Documents found in DOCS_DIR (at their places in the tree) stand in for the
# tree's: the check's own test plants faults there.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR OR NOT PROGRAM)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -DPROGRAM=<xbm2pbm> "
                      "[-DDOCS_DIR=<folder>] -P docs_check.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

set(documents README.md BUILDING.md HACKING.md docs/platforms.md bench/README.md
              fuzz/README.md packaging/README.md)

# Lists a fault of a document at one of its lines.
function(fault_at document line text)
  set_property(GLOBAL APPEND PROPERTY faults "${document}:${line}: ${text}")
endfunction()

# Lists a fault of the document being read (`document`, its `lines`) at the
# first line that matches `pattern`.
function(fault pattern text)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${pattern}")
      fault_at(${document} ${number} "${text}")
      return()
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY faults "${document}: ${text}")
endfunction()

# The regular expression that matches `text` as it is.
function(literal_pattern text result)
  string(REGEX REPLACE "([][.*+?^$()|{}])" "\\\\\\1" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# A path as the documents see it: from DOCS_DIR where it is there.
function(document_path relative result)
  if(DOCS_DIR AND EXISTS ${DOCS_DIR}/${relative})
    set(${result} ${DOCS_DIR}/${relative} PARENT_SCOPE)
  else()
    set(${result} ${SOURCE_DIR}/${relative} PARENT_SCOPE)
  endif()
endfunction()

# A document's text made safe in CMake's lists, where `;` separates,
# brackets group and `\` escapes: `;` as `,`, the others as marks of their
# own; a link's "](" as a mark of its own first.  Sets `text` and `lines`.
function(read_document relative)
  document_path(${relative} path)
  file(READ ${path} text)
  string(REPLACE "](" "@LINK@(" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\\" "@BS@" text "${text}")
  string(REPLACE "[" "@LSB@" text "${text}")
  string(REPLACE "]" "@RSB@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(text "${text}" PARENT_SCOPE)
  set(lines "${lines}" PARENT_SCOPE)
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

# The folders the build adds only with an option on (an if(OPTION) around
# add_subdirectory(folder) at the top): each option, its folder and its
# default.
file(READ ${SOURCE_DIR}/CMakeLists.txt top_build)
string(REGEX MATCHALL "\nif\\([A-Za-z0-9_]+\\)\n *add_subdirectory\\([^)]+\\)\nendif"
       gated_folders "${top_build}")
list(TRANSFORM gated_folders REPLACE "^\nif\\(([^)]+)\\)\n *add_subdirectory\\(([^)]+)\\).*"
     "\\2:\\1")
set(gate_options "")
foreach(gated ${gated_folders})
  string(REGEX REPLACE ".*:" "" option "${gated}")
  string(REGEX MATCH "^[^:]*" folder_of_${option} "${gated}")
  list(APPEND gate_options ${option})
  set(default_of_${option} OFF)
  if(top_build MATCHES "option\\(${option} \"[^\"]*\"[ \n]*([A-Z]+)\\)")
    set(default_of_${option} ${CMAKE_MATCH_1})
  endif()
endforeach()

# Presets of each kind, from CMakePresets.json and the files it includes;
# hidden ones cannot be named on a command line.  Of every configure preset,
# its binaryDir, toolchain file, the options above it sets and those it
# inherits.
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
      if(kind STREQUAL "configure")
        string(JSON binary_dir_of_${name} ERROR_VARIABLE none
               GET "${json}" configurePresets ${i} binaryDir)
        string(JSON toolchain_of_${name} ERROR_VARIABLE none
               GET "${json}" configurePresets ${i} toolchainFile)
        foreach(option ${gate_options})
          string(JSON ${option}_of_${name} ERROR_VARIABLE none
                 GET "${json}" configurePresets ${i} cacheVariables ${option})
        endforeach()
        string(JSON inherits ERROR_VARIABLE none GET "${json}" configurePresets ${i} inherits)
        if(none)
          set(inherits "")
        endif()
        string(REGEX REPLACE "[][\" \n]" "" inherits "${inherits}")
        string(REPLACE "," ";" inherits_of_${name} "${inherits}")
      endif()
    endforeach()
  endforeach()
  math(EXPR index "${index} + 1")
  list(LENGTH preset_files count)
endwhile()

# Sets `result` to a configure preset's `field` (binary_dir, toolchain, an
# option), or that of the first preset it inherits that has one; empty if
# none has.
function(preset_field preset field result)
  set(value "${${field}_of_${preset}}")
  if(NOT value MATCHES "-NOTFOUND$|^$")
    set(${result} "${value}" PARENT_SCOPE)
    return()
  endif()
  set(${result} "" PARENT_SCOPE)
  foreach(parent ${inherits_of_${preset}})
    preset_field(${parent} ${field} value)
    if(NOT value STREQUAL "")
      set(${result} "${value}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Sets `result` to the processor a toolchain file sets, or one it includes
# sets first; empty if none does.
function(toolchain_processor file result)
  set(${result} "" PARENT_SCOPE)
  while(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
    file(READ ${file} toolchain)
    if(toolchain MATCHES "set\\(CMAKE_SYSTEM_PROCESSOR ([^ )]+)\\)")
      set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
      return()
    endif()
    get_filename_component(toolchain_folder ${file} DIRECTORY)
    if(NOT toolchain MATCHES "include\\(\\\${CMAKE_CURRENT_LIST_DIR}/([^)]+)\\)")
      return()
    endif()
    set(file ${toolchain_folder}/${CMAKE_MATCH_1})
  endwhile()
endfunction()

# The build's own placeholders (${variable}, $variable, <placeholder>,
# @VARIABLE@) as `*`.
function(placeholders_as_stars text result)
  string(REGEX REPLACE "\\$({[^}\n]*}|[A-Za-z_][A-Za-z0-9_]*|[0-9])|<[a-z][a-z0-9_-]*>|@[A-Z_]+@"
         "*" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# What the build files, scripts and tests say (not this check and its
# test, which name faults on purpose); and the programs each CMakeLists.txt
# makes, which are built in its folder, as program:folder (fuzz_${target}
# is fuzz_*).
set(code_files ${tree_paths})
list(FILTER code_files INCLUDE REGEX
     "(^|/)CMakeLists\\.txt$|\\.(cmake|sh)$|^tests/.*\\.(cpp|h)$|^(bench|\\.ci)/run$")
list(FILTER code_files EXCLUDE REGEX "^tests/docs_check")
set(code "\n")
set(programs "")
foreach(path ${code_files})
  file(READ ${SOURCE_DIR}/${path} source)
  string(APPEND code "${source}\n")
  if(path MATCHES "(^|/)CMakeLists\\.txt$")
    get_filename_component(folder ${path} DIRECTORY)
    placeholders_as_stars("${source}" source)
    string(REGEX MATCHALL "add_executable\\([^ )\n]+" made "${source}")
    list(TRANSFORM made REPLACE "^add_executable\\((.*)" "\\1:${folder}")
    list(APPEND programs ${made})
  endif()
endforeach()
string(REPLACE ";" "," code "${code}")

# The benchmark variants each processor family's build makes
# (bench/CMakeLists.txt): the name of each program_variant() call, after
# the name they share, and where it takes a level, one for each level of
# the family's list (capped_levels_<family>).  They stand in for the one
# program their shared add_executable() names.
set(variant_folder bench)
file(READ ${SOURCE_DIR}/${variant_folder}/CMakeLists.txt variant_build)
string(REGEX MATCH "add_executable\\(([A-Za-z0-9_]*)\\\${" shared "${variant_build}")
set(shared ${CMAKE_MATCH_1})
list(REMOVE_ITEM programs "${shared}*:${variant_folder}")
string(REGEX MATCHALL "program_variant\\([^ )]+" suffixes "${variant_build}")
list(TRANSFORM suffixes REPLACE "^program_variant\\(" "${shared}")
string(REGEX MATCHALL "set\\(capped_levels_[A-Za-z0-9]+[^)]*\\)" family_lists "${variant_build}")
set(families "")
foreach(family_list ${family_lists})
  string(REGEX MATCHALL "[^ \n()]+" levels "${family_list}")
  list(POP_FRONT levels command family)
  string(REPLACE "capped_levels_" "" family ${family})
  list(APPEND families ${family})
  set(family_variants_${family} "")
  foreach(suffix ${suffixes})
    if(suffix MATCHES "\\\${")
      foreach(level ${levels})
        string(REGEX REPLACE "\\\${[^}]*}" "${level}" variant "${suffix}")
        list(APPEND family_variants_${family} ${variant})
      endforeach()
    else()
      list(APPEND family_variants_${family} ${suffix})
    endif()
  endforeach()
endforeach()

# The folder each configure preset builds in, from the top of the tree;
# those of the Windows builds (a MinGW toolchain), whose programs end in
# .exe, marked.  Of each, the folders its build leaves out, and the
# variants its processor family has: any family's where the preset names
# no toolchain, and the build's processor is the machine's.
include(${SOURCE_DIR}/cmake/modules/processor_family.cmake)
set(build_folders "")
foreach(preset ${configure_presets})
  preset_field(${preset} binary_dir folder)
  string(REPLACE "\${presetName}" "${preset}" folder "${folder}")
  string(REPLACE "\${sourceDir}/" "" folder "${folder}")
  list(APPEND build_folders ${folder})
  set(left_out_${folder} "")
  foreach(option ${gate_options})
    preset_field(${preset} ${option} built)
    if(built STREQUAL "")
      set(built ${default_of_${option}})
    endif()
    if(NOT built)
      list(APPEND left_out_${folder} ${folder_of_${option}})
    endif()
  endforeach()
  preset_field(${preset} toolchain toolchain)
  if(toolchain MATCHES "mingw")
    set(windows_build_${folder} TRUE)
  endif()
  set(built_families ${families})
  if(toolchain)
    string(REPLACE "\${sourceDir}" "${SOURCE_DIR}" toolchain "${toolchain}")
    toolchain_processor("${toolchain}" processor)
    if(processor)
      xbm2pbm_processor_family("${processor}" built_families)
    endif()
  endif()
  set(variants_of_${folder} "")
  foreach(family ${built_families})
    list(APPEND variants_of_${folder} ${family_variants_${family}})
  endforeach()
endforeach()

# Its identifiers, each once (a -D or -U before one is no part of it).
string(REGEX REPLACE "-([DU])([A-Z_])" "-\\1 \\2" identifiers "${code}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" identifiers "${identifiers}")
list(REMOVE_DUPLICATES identifiers)
# The names a user can set: options, cache entries the build does not
# force (set with CACHE, or found with find_program() and the like), and
# the variables the build asks whether the user defined.
string(REGEX REPLACE "set\\([^)]* CACHE [^)]* FORCE *\\)" "" settable "${code}")
string(REGEX REPLACE "set\\(([A-Za-z_][A-Za-z0-9_]*)[^)]* CACHE " "option(\\1 " settable
       "${settable}")
set(identifier "[A-Za-z_][A-Za-z0-9_]*")
string(REGEX MATCHALL "(option|find_program|find_library|find_path|find_file)\\(${identifier}|DEFINED +${identifier}"
       settable "${settable}")
list(TRANSFORM settable REPLACE "^[^(]*\\(|^DEFINED +" "")
list(REMOVE_DUPLICATES settable)
# Its names of files and paths, each once and a name a line, placeholders
# as `*`; and the file names it writes as patterns, such as *-win64.zip.
placeholders_as_stars("${code}" code_names)
set(name_chars "A-Za-z0-9_.+*~-")
string(REGEX MATCHALL "[/${name_chars}]+" code_names "${code_names}")
list(REMOVE_DUPLICATES code_names)
set(code_patterns ${code_names})
list(FILTER code_patterns INCLUDE REGEX "\\*[^/]*\\.[A-Za-z][A-Za-z0-9]*$")
list(TRANSFORM code_patterns REPLACE ".*/" "")
list(FILTER code_patterns EXCLUDE REGEX "^\\**(\\.[A-Za-z][A-Za-z0-9]*)+$")
list(JOIN code_names "\n" code_names)
set(code_names "\n${code_names}\n")

# CMake's own variables; <LANG>, <CONFIG> and the like in its list stand
# for any part but the first (<PackageName>_ROOT names no CMAKE_ variable).
execute_process(COMMAND ${CMAKE_COMMAND} --help-variable-list OUTPUT_VARIABLE cmake_variables)
string(REGEX MATCHALL "[^\n]+" cmake_variables "${cmake_variables}")
set(cmake_variable_patterns ${cmake_variables})
list(FILTER cmake_variable_patterns INCLUDE REGEX "^(CMAKE|CPACK)_.*<")
list(TRANSFORM cmake_variable_patterns REPLACE "<[^>]*>" "[A-Za-z0-9_]+")

# Whether CMake knows a CMAKE_ or CPACK_ variable.
function(known_to_cmake name result)
  set(${result} FALSE PARENT_SCOPE)
  if(name IN_LIST cmake_variables)
    set(${result} TRUE PARENT_SCOPE)
    return()
  endif()
  foreach(pattern ${cmake_variable_patterns})
    if(name MATCHES "^${pattern}$")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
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

# Whether a path is a build's output: under the folder a preset builds in,
# a program the build makes in the folder it makes it in, a folder of the
# build (one of the tree's with a CMakeLists.txt), or a file with an
# extension the build names at the top (a package).
function(build_output word result)
  set(${result} FALSE PARENT_SCOPE)
  string(REPLACE "/" ";" parts "${word}")
  list(LENGTH parts count)
  foreach(build_folder ${build_folders})
    string(REPLACE "/" ";" top "${build_folder}")
    list(LENGTH top depth)
    if(depth GREATER count)
      continue()
    endif()
    list(SUBLIST parts 0 ${depth} head)
    list(JOIN head "/" head)
    glob_pattern("${head}" "[^/]*" pattern)
    if(NOT build_folder MATCHES "^${pattern}$")
      continue()
    endif()
    if(depth EQUAL count)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    list(SUBLIST parts ${depth} -1 rest)
    list(GET rest 0 top)
    if(top IN_LIST left_out_${build_folder})
      continue()
    endif()
    list(POP_BACK rest name)
    list(JOIN rest "/" folders)
    set(program "${name}")
    if(windows_build_${build_folder})
      string(REGEX REPLACE "\\.exe$" "" program "${name}")
    endif()
    if(folders STREQUAL variant_folder)
      glob_pattern("${program}" "[^.]*" pattern)
      foreach(variant ${variants_of_${build_folder}})
        if(variant MATCHES "^${pattern}$")
          set(${result} TRUE PARENT_SCOPE)
          return()
        endif()
      endforeach()
    endif()
    set(is_program FALSE)
    foreach(made ${programs})
      string(REGEX REPLACE ":.*" "" target "${made}")
      string(REGEX REPLACE "^[^:]*:" "" made_in "${made}")
      glob_pattern("${target}" "[^.]*" target)
      if(program MATCHES "^${target}$")
        set(is_program TRUE)
        glob_pattern("${folders}" "[^/]*" pattern)
        if(made_in MATCHES "^${pattern}$")
          set(${result} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
    if(is_program)
      continue()
    endif()
    if(folders)
      set(folders "${folders}/")
    endif()
    named_by_code("${name}" named)
    if(EXISTS ${SOURCE_DIR}/${folders}${name}/CMakeLists.txt
       OR (named AND NOT folders AND name MATCHES "\\.[A-Za-z]"))
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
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
  # install path, a download; or a build's output.
  named_by_code("${word}" named)
  if(NOT named)
    build_output("${word}" named)
  endif()
  set(${result} ${named} PARENT_SCOPE)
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

# The rows of the document's tables whose first heading matches `heading`,
# in `rows`, and their lines, in `numbers`.
function(table_rows heading rows numbers)
  set(found "")
  set(found_at "")
  set(state none)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(state STREQUAL "rows" AND line MATCHES "\\|")
      list(APPEND found "${line}")
      list(APPEND found_at ${number})
    elseif(state STREQUAL "heading" AND line MATCHES "^ *\\|? *:?-+[-:| ]*$")
      set(state rows)
    elseif(line MATCHES "^ *\\|? *(${heading}) *\\|")
      set(state heading)
    else()
      set(state none)
    endif()
  endforeach()
  set(${rows} "${found}" PARENT_SCOPE)
  set(${numbers} "${found_at}" PARENT_SCOPE)
endfunction()

# The cells of a table's row, less the blanks around each, in `cells`.
function(row_cells row cells)
  string(REGEX REPLACE "^ *\\| *| *\\| *$" "" row "${row}")
  string(REGEX REPLACE " *\\| *" ";" row "${row}")
  set(${cells} "${row}" PARENT_SCOPE)
endfunction()

# File names in backticks (a span may run over a line's end, not over a
# blank line), and in the commands of indented blocks.  A word is a file
# name when it has a '/' or ends in a dot and an extension that starts with
# a letter, and has only a file name's characters: an option (--plain), a
# command (cmake), an identifier (xbm_read), a regular expression or a
# registry key is none; a URL splits at its ':' into a word and a path
# outside the tree.  A '.' or '/' that ends a word ends a sentence or a
# folder's name.
function(check_file_names)
  string(REGEX MATCHALL "`([^`\n]|\n[^`\n])+`" spans "${text}")
  string(REGEX MATCHALL "\n    [^\n]+" commands "${text}")
  set(apart "[ \n`'\"()=,:]")
  string(REGEX MATCHALL "[^ \n`'\"()=,:;]+" words "${spans} ${commands}")
  list(REMOVE_DUPLICATES words)
  foreach(written ${words})
    string(REGEX REPLACE "\\.\\.\\.$" "<...>" word "${written}")
    if(NOT word MATCHES "^(\\$PWD/)?[A-Za-z0-9_.+~*<>/-]+$"
       OR NOT word MATCHES "/|\\.[A-Za-z][A-Za-z0-9]*\\.?$")
      continue()
    endif()
    string(REGEX REPLACE "(.)[./]$" "\\1" word "${word}")
    resolves("${word}" "${folder}" real)
    if(NOT real)
      set(what "is neither in the tree nor named by the build")
      if(word MATCHES "^build/")
        set(what "no preset's build makes there, and the build does not name")
      endif()
      literal_pattern("${written}" pattern)
      fault("(^|${apart})${pattern}(${apart}|$)" "names `${word}`, which ${what}")
    endif()
  endforeach()
endfunction()

# Presets, of the kind the command takes; one named without its command
# may be of any kind.
function(check_presets)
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
      literal_pattern("${command}" pattern)
      fault("${pattern}" "names the ${kind} preset ${preset}, which is not one")
    endif()
  endforeach()
  string(REGEX REPLACE "${command_preset}" "" rest "${text}")
  string(REGEX MATCHALL "--preset[ =]+[A-Za-z0-9_.-]+" named "${rest}")
  foreach(option ${named})
    string(REGEX REPLACE "--preset[ =]+" "" preset "${option}")
    if(NOT preset IN_LIST presets)
      literal_pattern("${option}" pattern)
      fault("${pattern}" "names the preset ${preset}, which is not one")
    endif()
  endforeach()
endfunction()

# Options and variables of the build and the tests, as whole words.  Those
# set (-DNAME= or -D NAME=), unset (-UNAME or -U NAME) or in the first
# column of a table of options must be ones a user can set; the others with
# the build's or CMake's prefix ones the build or the tests use.
function(check_names)
  string(REGEX MATCHALL "-D ?[A-Za-z_][A-Za-z0-9_]*[:=]" set_names "${text}")
  string(REGEX MATCHALL "[ \n`'\"(=]-U ?[A-Za-z_][A-Za-z0-9_]*[^A-Za-z0-9_*?]" unset "${text}")
  list(APPEND set_names ${unset})
  list(TRANSFORM set_names REPLACE "^[^A-Za-z0-9_]?-[DU] ?|[^A-Za-z0-9_]$" "")
  table_rows("[Oo]ption" rows numbers)
  foreach(row ${rows})
    row_cells("${row}" cells)
    list(GET cells 0 cell)
    # A bare name, or each name in backticks (`A`, `B`).
    string(REGEX MATCHALL "^[A-Za-z_][A-Za-z0-9_]*$|`[A-Za-z_][A-Za-z0-9_]*`" cell "${cell}")
    list(TRANSFORM cell REPLACE "`" "")
    list(APPEND set_names ${cell})
  endforeach()
  string(REGEX REPLACE "-D([A-Z])" "-D \\1" spaced " ${text}")
  string(REGEX MATCHALL "[^A-Za-z0-9_](XBM2PBM|CMAKE|CPACK)_[A-Za-z0-9_]+" used "${spaced}")
  list(TRANSFORM used REPLACE "^[^A-Za-z0-9_]" "")
  list(REMOVE_DUPLICATES set_names)
  list(REMOVE_DUPLICATES used)
  if(set_names)
    list(REMOVE_ITEM used ${set_names})
  endif()
  foreach(name ${set_names} ${used})
    set(whence identifiers)
    set(unknown "neither CMake nor the build and the tests use")
    if(name IN_LIST set_names AND NOT name MATCHES "^(CMAKE|CPACK)_")
      set(whence settable)
      set(unknown "is no option or cache entry of the build")
    endif()
    set(known FALSE)
    if(name MATCHES "^(CMAKE|CPACK)_")
      known_to_cmake(${name} known)
    endif()
    if(NOT known AND NOT name IN_LIST ${whence})
      fault("(^|[^A-Za-z0-9_]|-[DU])${name}([^A-Za-z0-9_]|$)" "names ${name}, which ${unknown}")
    endif()
  endforeach()
endfunction()

# Relative links, and the headings they name.
function(check_links)
  string(REGEX MATCHALL "@LINK@\\([^)]+\\)" links "${text}")
  foreach(link ${links})
    literal_pattern("${link}" pattern)
    string(REGEX REPLACE "^@LINK@\\(|\\)$" "" link "${link}")
    if(link MATCHES "^[a-z]+:")
      continue()
    endif()
    string(REGEX MATCH "#.*$" anchor "${link}")
    string(REGEX REPLACE "#.*$" "" target "${link}")
    if(target STREQUAL "")
      document_path(${document} target_path)
    else()
      if(folder)
        cmake_path(SET target NORMALIZE "${folder}/${target}")
      endif()
      document_path("${target}" target_path)
    endif()
    if(NOT EXISTS ${target_path})
      fault("${pattern}" "links to ${link}, which leads nowhere")
    elseif(anchor AND NOT IS_DIRECTORY ${target_path})
      string(SUBSTRING "${anchor}" 1 -1 anchor)
      anchors_of(${target_path} anchors)
      if(NOT anchor IN_LIST anchors)
        fault("${pattern}" "links to ${link}, a heading that is not there")
      endif()
    endif()
  endforeach()
endfunction()

# The README against the program and the manual page.
include(${CMAKE_CURRENT_LIST_DIR}/docs_check_readme.cmake)

foreach(document ${documents})
  document_path(${document} path)
  if(NOT EXISTS ${path})
    set_property(GLOBAL APPEND PROPERTY faults "${document}: missing")
    continue()
  endif()
  get_filename_component(folder ${document} DIRECTORY)
  read_document(${document})
  check_file_names()
  check_presets()
  check_names()
  check_links()
  if(document STREQUAL "README.md")
    check_program_options()
  endif()
endforeach()
check_messages()
check_dimensions()

get_property(faults GLOBAL PROPERTY faults)
fail_listed(faults "The documents say what is not so")
list(LENGTH documents checked)
message(STATUS "${checked} documents checked: every name and link holds, "
               "the README's options and messages as --help and the manual page give them, "
               "its bounds of the dimensions as the program keeps them")
