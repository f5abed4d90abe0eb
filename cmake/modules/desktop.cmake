# Test helper of the desktop-service scenarios: waits for service windows to appear or go.
if(CMAKE_CROSSCOMPILING)
  add_executable(window_probe ${CMAKE_SOURCE_DIR}/tests/win/helper/window_probe.cpp)
  target_compile_definitions(window_probe PRIVATE UNICODE _UNICODE)
  target_link_options(window_probe PRIVATE ${TK_WIN_FLAGS} -municode)
  target_link_libraries(window_probe PRIVATE user32)
  add_dependencies(win_tests window_probe)
endif()
