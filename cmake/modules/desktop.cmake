# Test helper of the desktop-service scenarios: another program on the desktop that waits for service
# windows, posts their commands, holds a foreground window and reads a process's resource counts.
if(CMAKE_CROSSCOMPILING)
  add_executable(window_probe ${CMAKE_SOURCE_DIR}/tests/win/helper/window_probe.cpp)
  target_compile_definitions(window_probe PRIVATE UNICODE _UNICODE)
  target_link_options(window_probe PRIVATE ${TK_WIN_FLAGS} -municode)
  target_link_libraries(window_probe PRIVATE user32 gdi32 psapi)
  tk_warnings(window_probe)
  add_dependencies(win_tests window_probe)
endif()
