# A second process for the desktop and clipboard tests under Wine (windows of another process, a
# clipboard held open by another application).
if(CMAKE_CROSSCOMPILING)
  add_executable(clip_helper ${CMAKE_SOURCE_DIR}/tests/win/helper/clip_helper.cpp)
  target_compile_definitions(clip_helper PRIVATE UNICODE _UNICODE)
  target_link_options(clip_helper PRIVATE ${TK_WIN_FLAGS} -municode)
  target_link_libraries(clip_helper PRIVATE user32)
  tk_warnings(clip_helper)
  add_dependencies(win_tests clip_helper)
endif()
