# The checks of the code's structure, included by tests/CMakeLists.txt in
# the Linux and the Windows builds alike.

# The header boundary: the application's folders include only standard and
# platform headers, and only the main window's folder and main see the main
# window. The second run proves the check on a made-up tree whose reader
# includes a system header, whose catalogue includes a native header of the
# system services, whose checker includes the in-memory backend's, whose
# dialog includes the main window's and whose main includes a backend's.
set(boundary_check ${CMAKE_SOURCE_DIR}/cmake/check_boundary.cmake)
add_test(NAME header_boundary
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${boundary_check})
set(boundary_fault ${CMAKE_CURRENT_BINARY_DIR}/boundary_fault)
file(WRITE ${boundary_fault}/src/inspect/reader.cpp
  "#include <vector>\n#include \"platform/base/file_stream.h\"\n#include <unistd.h>\n")
file(WRITE ${boundary_fault}/src/catalogue/lookup.cpp
  "#include \"platform/system/registry.h\"\n#include \"platform/system/posix/wine_prefix.h\"\n")
file(WRITE ${boundary_fault}/src/cli/main.cpp "#include \"cli/output.h\"\n#include \"platform/ui/headless/headless.h\"\n")
file(WRITE ${boundary_fault}/src/main.cpp "#include \"platform/ui/qt/qt_backend.h\"\n")
file(WRITE ${boundary_fault}/src/platform/base/leaf.cpp
  "#include \"platform/base/utf8.h\"\n#include \"platform/system/registry.h\"\n")
file(WRITE ${boundary_fault}/src/info/dialog.cpp "#include \"shell/avi_form.h\"\n")
add_test(NAME header_boundary_finds_each_kind_of_fault
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${boundary_fault} -P ${boundary_check})
set_tests_properties(header_boundary_finds_each_kind_of_fault PROPERTIES
  PASS_REGULAR_EXPRESSION "src/catalogue/lookup.cpp: \"platform/system/posix/wine_prefix.h\"[ \n]*src/cli/main.cpp: \"platform/ui/headless/headless.h\"[ \n]*src/info/dialog.cpp: \"shell/avi_form.h\"[ \n]*src/inspect/reader.cpp: <unistd.h>[ \n]*src/main.cpp: \"platform/ui/qt/qt_backend.h\"[ \n]*src/platform/base/leaf.cpp: \"platform/system/registry.h\"\n")

# The libraries stay a tree: each calls only itself and what it links. The
# front classes come with the user-interface library, which holds them and
# which each executable names after klippvy_app. The second run proves the
# check on the same libraries with the system services' link taken away.
set(user_interface_libraries platform_headless)
foreach(library platform_qt platform_win32ui)
  if(TARGET ${library})
    list(APPEND user_interface_libraries ${library})
  endif()
endforeach()
set(layer_libraries platform_front platform_base ${KLIPPVY_SYSTEM} ${user_interface_libraries} klippvy_app)
if(TARGET klippvy_batch)
  list(APPEND layer_libraries klippvy_batch)
endif()
set(layers "set(LIBRARIES ${layer_libraries})\n")
foreach(library ${layer_libraries})
  if(library STREQUAL platform_front)
    string(APPEND layers "set(platform_front_FILES \"$<TARGET_OBJECTS:platform_front>\")\n"
      "set(platform_front_LINKS platform_base ${user_interface_libraries})\n")
  else()
    string(APPEND layers "set(${library}_FILES \"$<TARGET_FILE:${library}>\")\n"
      "set(${library}_LINKS \"$<TARGET_PROPERTY:${library},LINK_LIBRARIES>\")\n")
  endif()
endforeach()
foreach(library klippvy_app ${user_interface_libraries})
  string(APPEND layers "list(APPEND ${library}_LINKS platform_front)\n")
endforeach()
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/layers.cmake CONTENT "${layers}")
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/layers_fault.cmake
  CONTENT "${layers}set(${KLIPPVY_SYSTEM}_LINKS \"\")\n")
set(layer_check ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
add_test(NAME library_layers
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLAYERS=${CMAKE_CURRENT_BINARY_DIR}/layers.cmake -P ${layer_check})
add_test(NAME library_layers_finds_a_call_past_the_links
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLAYERS=${CMAKE_CURRENT_BINARY_DIR}/layers_fault.cmake -P ${layer_check})
set_tests_properties(library_layers_finds_a_call_past_the_links PROPERTIES
  PASS_REGULAR_EXPRESSION "${KLIPPVY_SYSTEM} calls platform_base")
