# The same sources give the same programs and packages, wherever and
# whenever they are built: no build folder in what the compiler writes,
# no link time in the Windows program's header, and package timestamps
# from SOURCE_DATE_EPOCH (packaging/cpack_config.cmake).
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
if(WIN32)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
