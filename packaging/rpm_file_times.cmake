# Run by cpack once it has installed a package's files and before it makes
# the package.  An RPM's files get the time SOURCE_DATE_EPOCH, as the
# Debian and archive generators give theirs, not whatever time the build
# left them: rpmbuild would bring only later times back to it.
if(CPACK_GENERATOR STREQUAL "RPM")
  file(GLOB_RECURSE paths LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
  execute_process(COMMAND touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} ${paths}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
