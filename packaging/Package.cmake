# The Debian package: `cpack -G DEB` in the build folder. Its dependencies come from the
# shared-library scan; the plug-ins that Qt loads at run time, which no scan sees, are named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_CONTACT "Orvane developers <developers@${ORVANE_SITE_HOST}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for online video and audio courses")
set(CPACK_PACKAGE_DESCRIPTION
  "Orvane plays the video and audio courses a learner is enrolled in. Courses
are added with the code their site gives, or by opening a course link;
lessons play while they stream in, and offline once downloaded. It shows
texts and pictures, runs timed exams, fetches whole courses at night through
its download list, and speaks English and Farsi.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${ORVANE_SITE_HOST}/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The player opens libavcodec and libavfilter at its first playback instead of linking them,
# so the shared-library scan does not see them; the package names carry the soname.
string(REGEX MATCH "^[0-9]+" _avcodec_major "${FFMPEG_libavcodec_VERSION}")
string(REGEX MATCH "^[0-9]+" _avfilter_major "${FFMPEG_libavfilter_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5multimedia5-plugins, libqt5sql5-sqlite, \
libavcodec${_avcodec_major}, libavfilter${_avfilter_major}")
# Debian's own documents, in the package only: a plain `cmake --install` leaves them out.
set(CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake)
set(ORVANE_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
include(CPack)
