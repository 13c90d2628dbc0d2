# The documents stay true to the tree: every file or folder of the tree that
# a document names in `backticks` exists (a `*` or a <placeholder> stands
# for any part of a name), every preset named after --preset is one of the
# presets, every XBM2PBM_ name or -D option is one the build or the tests
# use, and every relative link leads to a file, and to a heading there
# where it names one.  Each fault is listed; any fault fails.
#     cmake -DSOURCE_DIR=<tree> -P docs_check.cmake
cmake_minimum_required(VERSION 3.20)

set(documents README.md BUILDING.md HACKING.md docs/platforms.md bench/README.md
              fuzz/README.md packaging/README.md)
set(faults "")
macro(fault text)
  list(APPEND faults "${document}: ${text}")
endmacro()

# The tree's top-level entries: a path is the tree's when it starts with one.
file(GLOB top_entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/* ${SOURCE_DIR}/.ci)
list(REMOVE_ITEM top_entries build)

# Preset names, from every preset file.
set(presets "")
file(GLOB preset_files ${SOURCE_DIR}/CMakePresets.json ${SOURCE_DIR}/cmake/presets/*.json)
foreach(preset_file ${preset_files})
  file(READ ${preset_file} json)
  foreach(kind configurePresets buildPresets testPresets workflowPresets)
    string(JSON count ERROR_VARIABLE missing LENGTH "${json}" ${kind})
    if(missing OR count EQUAL 0)
      continue()
    endif()
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name GET "${json}" ${kind} ${i} name)
      list(APPEND presets ${name})
    endforeach()
  endforeach()
endforeach()

# What the build files, scripts and tests say, where names of options and
# variables must be found.
file(GLOB_RECURSE sources ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/*/CMakeLists.txt
     ${SOURCE_DIR}/cmake/*.cmake ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
     ${SOURCE_DIR}/tests/*.sh ${SOURCE_DIR}/packaging/*.cmake ${SOURCE_DIR}/bench/run
     ${SOURCE_DIR}/.ci/run)
set(code "")
foreach(source ${sources})
  file(READ ${source} text)
  string(APPEND code "${text}\n")
endforeach()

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
  set(path ${SOURCE_DIR}/${document})
  if(NOT EXISTS ${path})
    list(APPEND faults "${document}: missing")
    continue()
  endif()
  get_filename_component(folder ${path} DIRECTORY)
  file(READ ${path} text)
  # A semicolon would split CMake's lists, and a bracket group them: a
  # link's "](" becomes a mark of its own, and brackets go.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "](" "@LINK@(" text "${text}")
  string(REGEX REPLACE "[][]" "" text "${text}")

  # Paths in backticks, and in the commands of indented blocks.
  string(REGEX MATCHALL "`[^`\n]+`" spans "${text}")
  string(REGEX MATCHALL "\n    [^\n]+" commands "${text}")
  list(APPEND spans ${commands})
  foreach(span ${spans})
    string(REGEX MATCHALL "[^ `'\"()=,:]+" words "${span}")
    foreach(word ${words})
      string(REGEX REPLACE "[./]$" "" word "${word}")
      string(REGEX MATCH "^[^/]+" first "${word}")
      if(NOT first IN_LIST top_entries OR word STREQUAL first)
        continue()
      endif()
      string(REGEX REPLACE "<[^>]*>" "*" pattern "${word}")
      file(GLOB found ${SOURCE_DIR}/${pattern})
      if(NOT found)
        fault("names `${word}`, which is not in the tree")
      endif()
    endforeach()
  endforeach()

  # Presets.
  string(REGEX MATCHALL "--preset[ =]+[a-z0-9_-]+" named "${text}")
  foreach(preset ${named})
    string(REGEX REPLACE "--preset[ =]+" "" preset "${preset}")
    if(NOT preset IN_LIST presets)
      fault("names the preset ${preset}, which is not one")
    endif()
  endforeach()

  # Options and variables of the build and the tests.
  string(REGEX MATCHALL "XBM2PBM_[A-Z0-9_]+|-D[A-Z][A-Z0-9_]+=" names "${text}")
  list(REMOVE_DUPLICATES names)
  foreach(name ${names})
    string(REGEX REPLACE "^-D|=$" "" name "${name}")
    string(FIND "${code}" "${name}" at)
    if(at LESS 0 AND NOT name MATCHES "^CMAKE_")
      fault("names ${name}, which the build and the tests do not use")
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
      set(target_path ${folder}/${target})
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

if(faults)
  list(JOIN faults "\n" listed)
  message(FATAL_ERROR "The documents say what is not so:\n${listed}")
endif()
list(LENGTH documents checked)
message(STATUS "${checked} documents checked: every name and link holds")
