# Run by CPack while it stages the package: the copyright file and the compressed change log
# that Debian policy asks of every package.
# The package installs under /usr (CPACK_PACKAGING_INSTALL_PREFIX); CPack stages it below
# DESTDIR.
set(_doc "$ENV{DESTDIR}/usr/share/doc/orvane")
file(MAKE_DIRECTORY ${_doc})
file(COPY ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${_doc}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/changelog
  OUTPUT_FILE ${_doc}/changelog.Debian.gz RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cannot compress the change log")
endif()
