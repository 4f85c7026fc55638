# Fails when the program's own code reaches past the platform layer: a file
# of an application folder may include the C++ standard library, the
# application's headers and the toolkit-neutral platform headers, nothing
# else (no Qt, POSIX or Windows header, no backend's own header); and when
# the platform's leaf includes a header of a layer above it.
#   cmake -DSOURCE_DIR=<tree with src/> -P check_boundary.cmake

cmake_policy(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_boundary.cmake: SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv
  cfloat charconv chrono cinttypes climits clocale cmath codecvt compare
  complex concepts condition_variable coroutine csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
  exception execution filesystem format forward_list fstream functional
  future initializer_list iomanip ios iosfwd iostream istream iterator latch
  limits list locale map memory memory_resource mutex new numbers numeric
  optional ostream queue random ranges ratio regex scoped_allocator semaphore
  set shared_mutex source_location span sstream stack stdexcept stop_token
  streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility
  valarray variant vector version)

# Project headers an application file may include: the application's
# folders, the platform's neutral headers (no system's natives beneath them,
# no user-interface backend) and the build's configured facts.
set(project_header_pattern
  "^(shell|catalogue|inspect|info|cli)/[^/]+$|^platform/(base|system|front)/[^/]+$|^build_config\\.h$")
# The compiler's vector intrinsics belong to no system or toolkit.
set(intrinsics_header_pattern "^[a-z0-9]*intrin\\.h$")
# Only the main window's own folder and the program's start see the main
# window: the readers, the catalogue, the codec dialog and the checker stand
# without it.
set(shell_user_pattern "^src/shell/|^src/main\\.cpp$")
# Libraries the command-line checker uses beside the standard library.
set(cli_header_pattern "^(CLI|nlohmann)/")

file(GLOB_RECURSE files LIST_DIRECTORIES false
  ${SOURCE_DIR}/src/shell/* ${SOURCE_DIR}/src/catalogue/* ${SOURCE_DIR}/src/inspect/*
  ${SOURCE_DIR}/src/info/* ${SOURCE_DIR}/src/cli/*)
list(APPEND files ${SOURCE_DIR}/src/main.cpp)
list(FILTER files INCLUDE REGEX "\\.(h|hpp|cpp)$")

set(faults "")
foreach(file ${files})
  if(NOT EXISTS ${file})
    continue()
  endif()
  file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      set(faults "${faults}\n  ${name}: unreadable include: ${line}")
      continue()
    endif()
    set(kind ${CMAKE_MATCH_1})
    set(header ${CMAKE_MATCH_2})
    if(kind STREQUAL "<")
      if(header IN_LIST standard_headers OR header MATCHES "${intrinsics_header_pattern}")
        continue()
      endif()
      if(name MATCHES "^src/cli/" AND header MATCHES "${cli_header_pattern}")
        continue()
      endif()
    elseif(header MATCHES "${project_header_pattern}"
           AND NOT (header MATCHES "^shell/" AND NOT name MATCHES "${shell_user_pattern}"))
      continue()
    endif()
    if(kind STREQUAL "<")
      set(faults "${faults}\n  ${name}: <${header}>")
    else()
      set(faults "${faults}\n  ${name}: \"${header}\"")
    endif()
  endforeach()
endforeach()

# The leaf of the platform layer stands on nothing above it: of the
# project's headers, a file of platform/base includes only platform/base.
file(GLOB_RECURSE base_files LIST_DIRECTORIES false ${SOURCE_DIR}/src/platform/base/*)
list(FILTER base_files INCLUDE REGEX "\\.(h|hpp|cpp)$")
foreach(file ${base_files})
  file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(NOT header MATCHES "^platform/base/")
      set(faults "${faults}\n  ${name}: \"${header}\"")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Code includes headers beyond its layer:${faults}")
endif()
list(LENGTH files count)
message(STATUS "${count} application files include only standard and platform headers")
