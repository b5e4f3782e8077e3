# Installation (make install: PREFIX, default /usr/local; DESTDIR honoured) and the Debian
# package (make package: CPack DEB, dependencies from the binaries through dpkg-shlibdeps).
# The programs are installed where they are built: trevana in app/, trevana-drive in tools/.

set(TREVANA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(TREVANA_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# Manual pages and the changelog are installed compressed (gzip -9n: no name, no time,
# so the package is reproducible).
set(TREVANA_COMPRESSED "")
foreach(source trevana.1 trevana-drive.1 changelog)
  set(out ${TREVANA_PACKAGING_OUT}/${source}.gz)
  if(source STREQUAL "changelog")
    set(out ${TREVANA_PACKAGING_OUT}/changelog.gz)
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TREVANA_PACKAGING_OUT}
    COMMAND gzip -9n -c ${TREVANA_PACKAGING_DIR}/${source} > ${out}
    DEPENDS ${TREVANA_PACKAGING_DIR}/${source}
    VERBATIM)
  list(APPEND TREVANA_COMPRESSED ${out})
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${TREVANA_COMPRESSED})

install(FILES ${TREVANA_PACKAGING_DIR}/trevana.desktop
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${TREVANA_PACKAGING_DIR}/trevana.svg
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES ${TREVANA_PACKAGING_OUT}/trevana.1.gz ${TREVANA_PACKAGING_OUT}/trevana-drive.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${TREVANA_PACKAGING_DIR}/copyright
  ${TREVANA_PACKAGING_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/trevana)
# The README's two pictures, so that its links work where it is installed.
install(FILES ${CMAKE_SOURCE_DIR}/docs/trevana-diagram.png ${CMAKE_SOURCE_DIR}/docs/trevana-table.png
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/trevana/docs)

# ---- The Debian package --------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trevana)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Trevana Engineering")
set(CPACK_PACKAGE_CONTACT "Trevana Engineering <trevana@example.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack indents every line after the first by one space.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "influence-line analysis of a vehicle on a structure
Trevana finds the load effect that a vehicle produces on a structure whose
response is described by an influence line. The influence line is typed as a
list of points and the vehicle as a list of axles; the vehicle is placed on
every point, travels over a range in increments, or stands at one position.
The program prints the table of effects, reports the maximum with the
position of the vehicle's centroid, and draws the influence-line diagram.
.
It shows a DOS-era PC screen in a desktop window and is used entirely from
the keyboard. A transcript option keeps a UTF-8 record of every analysis
with PNG pictures of its diagrams. The package also holds trevana-drive,
which runs the same program under a script of keys, for tests.")
include(CPack)
