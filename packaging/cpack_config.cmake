# Run by cpack before it makes each package.
#
# The timestamps in the package come from SOURCE_DATE_EPOCH, which defaults
# to the time of the sources' last commit: in a source release,
# packaging/commit_time, which git archive fills in; in a git checkout, what
# git says; or else the date of the changelog's newest entry.  So two
# builds of the same sources give the same package.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(STRINGS "${CPACK_XBM2PBM_SOURCE_DIR}/packaging/commit_time" epoch LIMIT_COUNT 1)
  if(NOT epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND git -C "${CPACK_XBM2PBM_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND dpkg-parsechangelog
                            -l "${CPACK_XBM2PBM_SOURCE_DIR}/packaging/debian/changelog" -STimestamp
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no SOURCE_DATE_EPOCH: set it, or build from a source release, "
                        "from a git checkout, or with dpkg-parsechangelog at hand")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

# A Debian or RPM package holds the program and its manual page (installed
# with no component) and the documents of its own component.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(documents debian)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(documents rpm)
endif()
if(DEFINED documents)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CPACK_XBM2PBM_BINARY_DIR};xbm2pbm;Unspecified;/"
      "${CPACK_XBM2PBM_BINARY_DIR};xbm2pbm;${documents};/")
endif()
