# The Windows desktop program: the Win32 user-interface backend and
# klippvy.exe in the GUI subsystem, with its resources.
file(GLOB PLATFORM_WIN32UI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/ui/win32/*.cpp)
add_library(platform_win32ui STATIC ${PLATFORM_WIN32UI_SOURCES} $<TARGET_OBJECTS:platform_front>)
target_link_libraries(platform_win32ui PRIVATE platform_base platform_win32 PUBLIC comctl32 comdlg32 gdi32 user32 ole32 shell32)

add_executable(klippvy WIN32 ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(klippvy PRIVATE klippvy_app platform_win32ui)
klippvy_win32_resources(klippvy "Klippvy: kontrollerar filmfiler")

# A whole-process benchmark of a scan in the window (bench/win32/).
if(KLIPPVY_BENCH)
  add_executable(klippvy_window_scan_bench WIN32 ${CMAKE_SOURCE_DIR}/bench/win32/window_scan.cpp)
  target_link_libraries(klippvy_window_scan_bench PRIVATE klippvy_app platform_win32ui)
  klippvy_win32_resources(klippvy_window_scan_bench "Klippvy: mätning av en sökning i fönstret")
endif()
