# The Windows package, made in build-win32/ by cpack: a zip (-G ZIP) with one
# folder Klippvy-<version>, and an installer (-G NSIS, Debian's nsis). Both
# hold the stripped programs, Codecs.dat beside them, README.txt, the JSON
# format's description that --help names, and the licences of Klippvy and of
# the runtime linked into the programs; the texts in Windows line ends.
install(TARGETS klippvy-check RUNTIME DESTINATION .)
if(TARGET klippvy)
  install(TARGETS klippvy RUNTIME DESTINATION .)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/Codecs.dat DESTINATION .)

set(KLIPPVY_PACKAGE_TEXTS ${CMAKE_BINARY_DIR}/package-texts)
function(klippvy_windows_text source target)
  configure_file(${source} ${KLIPPVY_PACKAGE_TEXTS}/${target} @ONLY NEWLINE_STYLE CRLF)
endfunction()
klippvy_windows_text(${CMAKE_SOURCE_DIR}/data/win32/README.txt.in README.txt)
klippvy_windows_text(${CMAKE_SOURCE_DIR}/LICENSE LICENSE.txt)
klippvy_windows_text(${CMAKE_SOURCE_DIR}/docs/klippvy-check-json.md klippvy-check-json.md)
file(GLOB licenses ${CMAKE_SOURCE_DIR}/data/win32/licenses/*.txt)
foreach(license ${licenses})
  get_filename_component(name ${license} NAME)
  klippvy_windows_text(${license} licenses/${name})
endforeach()
# libstdc++ and libgcc are under the GPL version 3 with the runtime
# exception: the licence's text as Debian has it.
klippvy_windows_text(/usr/share/common-licenses/GPL-3 licenses/GPL-3.txt)
install(FILES ${KLIPPVY_PACKAGE_TEXTS}/README.txt ${KLIPPVY_PACKAGE_TEXTS}/LICENSE.txt
  ${KLIPPVY_PACKAGE_TEXTS}/klippvy-check-json.md ${CMAKE_SOURCE_DIR}/docs/klippvy-check.schema.json
  DESTINATION .)
install(DIRECTORY ${KLIPPVY_PACKAGE_TEXTS}/licenses DESTINATION .)

set(CPACK_PACKAGE_NAME Klippvy)
set(CPACK_PACKAGE_VENDOR "Kanalgrus")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Klippvy checks video files")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Klippvy)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Klippvy)
set(CPACK_SYSTEM_NAME win32)
set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_STRIP_FILES ON)
# The zip (Klippvy-<version>-win32.zip) holds one folder named after the
# version alone.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package-per-generator.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(CPACK_GENERATOR STREQUAL \"ZIP\")\n"
  "  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)\n"
  "  set(CPACK_PACKAGING_INSTALL_PREFIX \"/Klippvy-${PROJECT_VERSION}\")\n"
  "endif()\n")

# The installer, from the template in cmake/win32 (found on CPack's module
# path): per machine in Program Files, or per user where the user may not
# install for all; a Start-menu shortcut; an uninstaller listed under Apps;
# "Open with" Klippvy for the film types below, never their default program.
set(CPACK_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake/win32)
set(CPACK_PACKAGE_FILE_NAME "Klippvy-${PROJECT_VERSION}-win32")
set(CPACK_NSIS_PACKAGE_NAME "Klippvy ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME Klippvy)
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/src/platform/system/win32/resources/klippvy.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/src/platform/system/win32/resources/klippvy.ico)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The extensions of the films the programs read, each offered "Open with".
set(KLIPPVY_FILM_TYPES .avi .mpg .mpeg .m1v .m2v .mpv)
set(CPACK_NSIS_KLIPPVY_FILM_TYPES "")
foreach(type ${KLIPPVY_FILM_TYPES})
  string(APPEND CPACK_NSIS_KLIPPVY_FILM_TYPES "!insertmacro KlippvyFilmType ${type}\n")
endforeach()
string(APPEND CPACK_NSIS_KLIPPVY_FILM_TYPES_UNINSTALL "")
foreach(type ${KLIPPVY_FILM_TYPES})
  string(APPEND CPACK_NSIS_KLIPPVY_FILM_TYPES_UNINSTALL "!insertmacro un.KlippvyFilmType ${type}\n")
endforeach()
include(CPack)
