# The Windows programs as a zip (cpack -G ZIP in build-win32/): klippvy.exe,
# klippvy-check.exe and Codecs.dat, which the programs read beside them.
install(TARGETS klippvy-check RUNTIME DESTINATION .)
if(TARGET klippvy)
  install(TARGETS klippvy RUNTIME DESTINATION .)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/Codecs.dat DESTINATION .)

set(CPACK_PACKAGE_NAME Klippvy)
set(CPACK_PACKAGE_VENDOR "The Klippvy developers")
set(CPACK_SYSTEM_NAME win32)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
