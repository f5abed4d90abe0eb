# Another program holding a file open, for the tests of the shared settings files under Wine.
if(CMAKE_CROSSCOMPILING)
  add_executable(file_holder ${CMAKE_SOURCE_DIR}/tests/win/helper/file_holder.cpp)
  target_compile_definitions(file_holder PRIVATE UNICODE _UNICODE)
  target_link_options(file_holder PRIVATE ${TK_WIN_FLAGS} -municode)
  tk_warnings(file_holder)
  add_dependencies(win_tests file_holder)
endif()
