# Installing (cmake --install build --prefix P) and the Debian package
# (cpack -G DEB in the build tree). The programs find Codecs.dat in
# share/klippvy/ relative to bin/ (build_config.h has the relative path).

set(KLIPPVY_ID se.klippvy.Klippvy)
set(KLIPPVY_HOMEPAGE "https://klippvy.example/" CACHE STRING "The program's home page, in the metainfo")

install(TARGETS klippvy-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET klippvy)
  install(TARGETS klippvy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES data/Codecs.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/klippvy)

install(FILES data/${KLIPPVY_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${KLIPPVY_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME ${KLIPPVY_ID}.xml)
install(FILES data/icons/${KLIPPVY_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES data/icons/${size}x${size}/${KLIPPVY_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

configure_file(data/${KLIPPVY_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/data/${KLIPPVY_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/${KLIPPVY_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Man pages, compressed as Debian installs them.
find_program(GZIP gzip REQUIRED)
foreach(page klippvy klippvy-check)
  configure_file(data/man/${page}.1.in ${CMAKE_BINARY_DIR}/data/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/data/man/${page}.1.gz
    COMMAND ${GZIP} -9nc ${CMAKE_BINARY_DIR}/data/man/${page}.1 > ${CMAKE_BINARY_DIR}/data/man/${page}.1.gz
    DEPENDS ${CMAKE_BINARY_DIR}/data/man/${page}.1 VERBATIM)
  list(APPEND man_pages ${CMAKE_BINARY_DIR}/data/man/${page}.1.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES data/klippvy-check.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME klippvy-check)

# The licence as Debian's copyright file, the change log, and the JSON
# format's description.
configure_file(data/copyright.in ${CMAKE_BINARY_DIR}/data/copyright @ONLY)
configure_file(data/changelog.in ${CMAKE_BINARY_DIR}/data/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/data/changelog.gz
  COMMAND ${GZIP} -9nc ${CMAKE_BINARY_DIR}/data/changelog > ${CMAKE_BINARY_DIR}/data/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/data/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/data/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/data/copyright ${CMAKE_BINARY_DIR}/data/changelog.gz
  docs/klippvy-check-json.md docs/klippvy-check.schema.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/klippvy)

# The Debian package: klippvy_<version>_<arch>.deb, its dependencies computed
# from the programs' shared libraries.
set(CPACK_PACKAGE_NAME klippvy)
set(CPACK_PACKAGE_VENDOR "The Klippvy developers")
set(CPACK_PACKAGE_CONTACT "The Klippvy developers <klippvy@klippvy.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "video file checker: codec, picture size, running time and sound")
set(CPACK_PACKAGE_DESCRIPTION "Klippvy checks video files. Each file becomes a row of a list with its
full path, size, video codec or file format, picture size, running time,
frame rate and whether it has sound. AVI files are read for their headers
and their codec is named through a codec catalogue; MPEG video is scanned
for its sequence header and its pictures are counted. klippvy-check gives
the same rows on the command line, as text or JSON. The user interface is
in Swedish.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KLIPPVY_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Run-time needs beyond shared libraries: the face the windows are laid out
# for and Qt's Swedish texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
