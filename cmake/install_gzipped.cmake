# install_gzipped(FILE DESTINATION): installs FILE compressed, as Debian
# installs manual pages and changelogs (gzip -9, no name or time stamp, so
# that the package is reproducible).  Without gzip, FILE is installed as it is.
find_program(GZIP gzip)

function(install_gzipped file destination)
  get_filename_component(name ${file} NAME)
  if(NOT GZIP)
    install(FILES ${file} DESTINATION ${destination})
    return()
  endif()
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${GZIP} -9 -n -c ${file} > ${compressed}
    DEPENDS ${file}
    VERBATIM)
  string(REPLACE "." "_" target gzip_${name})
  add_custom_target(${target} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()
