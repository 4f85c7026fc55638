# The Windows build: the operating-system services over the Win32 API. The
# native file, the system's reasons and the UTF-16 conversion are in
# platform_base.
file(GLOB PLATFORM_WIN32_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/platform/system/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/system/win32/*.cpp)
add_library(platform_win32 STATIC ${PLATFORM_WIN32_SOURCES})
target_link_libraries(platform_win32 PRIVATE platform_base PUBLIC advapi32 version shell32 ole32)
set(KLIPPVY_SYSTEM platform_win32)
# Debian's header-only libraries, seen from a directory that holds only them:
# the rest of /usr/include is the Linux C library, not for this compiler.
set(KLIPPVY_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${KLIPPVY_HOST_HEADERS})
foreach(dir nlohmann CLI)
  if(EXISTS /usr/include/${dir} AND NOT EXISTS ${KLIPPVY_HOST_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${KLIPPVY_HOST_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()
find_package(nlohmann_json 3 QUIET)
find_package(CLI11 2 QUIET)
foreach(target nlohmann_json::nlohmann_json CLI11::CLI11)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${KLIPPVY_HOST_HEADERS})
  endif()
endforeach()

# An executable's resources: the program's icon, a manifest (common controls
# 6, awareness of the system's DPI, run as the invoker) and its version from the
# project's.
enable_language(RC)
function(klippvy_win32_resources target description)
  set(KLIPPVY_RC_NAME ${target})
  set(KLIPPVY_RC_FILE ${target}.exe)
  set(KLIPPVY_RC_DESCRIPTION ${description})
  set(resources ${CMAKE_SOURCE_DIR}/src/platform/system/win32/resources)
  set(KLIPPVY_RC_ICON ${resources}/klippvy.ico)
  set(KLIPPVY_RC_MANIFEST ${CMAKE_BINARY_DIR}/resources/${target}.manifest)
  set(patch 0)
  if(PROJECT_VERSION_PATCH)
    set(patch ${PROJECT_VERSION_PATCH})
  endif()
  set(KLIPPVY_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${patch},0")
  set(KLIPPVY_RC_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${patch}.0")
  configure_file(${resources}/program.manifest.in ${KLIPPVY_RC_MANIFEST} @ONLY)
  configure_file(${resources}/program.rc.in ${CMAKE_BINARY_DIR}/resources/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  # The resource compiler does not say which files it took in.
  set_source_files_properties(${CMAKE_BINARY_DIR}/resources/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${KLIPPVY_RC_MANIFEST};${KLIPPVY_RC_ICON}")
endfunction()
