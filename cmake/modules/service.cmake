# The service window makes its tray icon from the logo resource; the Windows test binary and the window
# benchmarks carry the same resource (id 101, RCDATA) so their service windows start as the program's do.
if(CMAKE_CROSSCOMPILING)
  set(tk_test_logo_rc ${CMAKE_BINARY_DIR}/assets/test_logo.rc)
  file(WRITE ${tk_test_logo_rc}.in "101 RCDATA \"@CMAKE_SOURCE_DIR@/assets/logo.png\"\n")
  configure_file(${tk_test_logo_rc}.in ${tk_test_logo_rc} @ONLY)
  set_source_files_properties(${tk_test_logo_rc} PROPERTIES OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/assets/logo.png)
  target_sources(win_tests PRIVATE ${tk_test_logo_rc})
  foreach(bench ${TK_WIN_BENCHES})
    get_filename_component(bench ${bench} NAME_WE)
    target_sources(${bench} PRIVATE ${tk_test_logo_rc})
  endforeach()
endif()
