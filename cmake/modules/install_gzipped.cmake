# install_gzipped(FILE DESTINATION [COMPONENT component]): installs FILE
# compressed, as Debian and RPM distributions install manual pages and
# changelogs (gzip -9, no name or time stamp, so that the package is
# reproducible).  Without gzip, FILE is installed as it is.
find_program(GZIP gzip)

function(install_gzipped file destination)
  cmake_parse_arguments(PARSE_ARGV 2 gzipped "" COMPONENT "")
  set(component)
  if(gzipped_COMPONENT)
    set(component COMPONENT ${gzipped_COMPONENT})
  endif()
  get_filename_component(name ${file} NAME)
  if(NOT GZIP)
    install(FILES ${file} DESTINATION ${destination} ${component})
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
  install(FILES ${compressed} DESTINATION ${destination} ${component})
endfunction()
