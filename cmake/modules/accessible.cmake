# A screen reader from another process for the accessibility scenario: reads and presses the main
# window's accessible object through MSAA.
if(CMAKE_CROSSCOMPILING)
  add_executable(accessible_reader ${CMAKE_SOURCE_DIR}/tests/win/helper/accessible_reader.cpp)
  target_compile_definitions(accessible_reader PRIVATE UNICODE _UNICODE)
  target_link_options(accessible_reader PRIVATE ${TK_WIN_FLAGS} -municode)
  target_link_libraries(accessible_reader PRIVATE user32 ole32 oleaut32 oleacc uuid)
  tk_warnings(accessible_reader)
  add_dependencies(win_tests accessible_reader)
endif()
