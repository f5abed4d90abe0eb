# Windows tree: TilmoKesp.exe, the Windows GoogleTest binary, the Wine-driven checks and scenarios.
set(TK_WIN_FLAGS -static -static-libgcc -static-libstdc++)
set(TK_SYSTEM_LIBS user32 gdi32 shell32 kernel32 winhttp opengl32 comdlg32 ole32 oleaut32 oleacc uuid version dwmapi
    imm32 windowscodecs)

add_library(tk_core STATIC ${TK_CORE_SOURCES})
target_include_directories(tk_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(tk_core SYSTEM PUBLIC ${TK_STB_INCLUDE} ${TK_JSON_INCLUDE})
target_compile_definitions(tk_core PUBLIC ${TK_DEFINES} UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                           _WIN32_WINNT=0x0A00 WINVER=0x0A00 STBIW_WINDOWS_UTF8 STBI_WINDOWS_UTF8)
tk_warnings(tk_core)

# Dear ImGui with its Win32 backend and both OpenGL backends (OpenGL 3, and the fixed-function one for older
# contexts), from Debian's source package.
if(EXISTS ${TK_IMGUI_DIR}/imgui.h)
  add_library(imgui STATIC
    ${TK_IMGUI_DIR}/imgui.cpp ${TK_IMGUI_DIR}/imgui_draw.cpp ${TK_IMGUI_DIR}/imgui_tables.cpp
    ${TK_IMGUI_DIR}/imgui_widgets.cpp ${TK_IMGUI_DIR}/imgui_demo.cpp
    ${TK_IMGUI_DIR}/backends/imgui_impl_win32.cpp ${TK_IMGUI_DIR}/backends/imgui_impl_opengl3.cpp
    ${TK_IMGUI_DIR}/backends/imgui_impl_opengl2.cpp)
  target_include_directories(imgui SYSTEM PUBLIC ${TK_IMGUI_DIR} ${TK_IMGUI_DIR}/backends)
  target_compile_definitions(imgui PUBLIC UNICODE _UNICODE NOMINMAX)
  target_link_libraries(imgui PUBLIC opengl32 gdi32 dwmapi imm32)
else()
  message(FATAL_ERROR "Dear ImGui sources missing at ${TK_IMGUI_DIR}: run scripts/setup.sh")
endif()

add_library(tk_win STATIC ${TK_WIN_SOURCES})
target_link_libraries(tk_win PUBLIC tk_core imgui ${TK_SYSTEM_LIBS})
tk_warnings(tk_win)

# Resources: manifest, version block, icon group (192 and 32 px PNG images) and the embedded logo.
find_program(TK_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(TK_PYTHON python3 REQUIRED)
set(TK_ASSET_OUT ${CMAKE_BINARY_DIR}/assets)
add_custom_command(
  OUTPUT ${TK_ASSET_OUT}/app.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TK_ASSET_OUT}
  COMMAND ${TK_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/make_icon.py ${CMAKE_SOURCE_DIR}/assets/logo.png ${TK_ASSET_OUT}/app.ico
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/logo.png ${CMAKE_SOURCE_DIR}/scripts/make_icon.py
  VERBATIM)
# The version comes from project() alone: the resource script and the manifest are filled in from it.
configure_file(${CMAKE_SOURCE_DIR}/assets/app.manifest.in ${TK_ASSET_OUT}/app.manifest @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/assets/app.rc.in ${TK_ASSET_OUT}/app.rc @ONLY)
set_source_files_properties(${TK_ASSET_OUT}/app.rc PROPERTIES OBJECT_DEPENDS
  "${TK_ASSET_OUT}/app.ico;${TK_ASSET_OUT}/app.manifest;${CMAKE_SOURCE_DIR}/assets/logo.png")
enable_language(RC)

add_executable(TilmoKesp WIN32 ${CMAKE_SOURCE_DIR}/src/main/entry_win.cpp ${TK_ASSET_OUT}/app.rc)
target_link_libraries(TilmoKesp PRIVATE tk_win)
target_link_options(TilmoKesp PRIVATE ${TK_WIN_FLAGS} -municode)
tk_warnings(TilmoKesp)

# The Windows GoogleTest binary: the unit tests again plus the Win32 tests, run under Wine.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TK_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_executable(win_tests ${TK_UNIT_TESTS} ${TK_WIN_TESTS})
target_link_libraries(win_tests PRIVATE tk_win GTest::gtest_main GTest::gmock)
target_compile_definitions(win_tests PRIVATE TK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_options(win_tests PRIVATE ${TK_WIN_FLAGS})
add_dependencies(win_tests TilmoKesp)

# The old-driver test driver: an opengl32.dll that behaves as Windows' own software OpenGL over the real
# one (tests/win/helper/old_gl_driver.cpp), in a folder of its own so that nothing loads it by chance; a
# scenario puts it beside a copy of the program and loads it with WINEDLLOVERRIDES=opengl32=n,b.
enable_language(ASM)
add_library(old_gl_driver SHARED ${CMAKE_SOURCE_DIR}/tests/win/helper/old_gl_driver.cpp
  ${CMAKE_SOURCE_DIR}/tests/win/helper/old_gl_driver_jumps.S)
set_target_properties(old_gl_driver PROPERTIES OUTPUT_NAME opengl32 PREFIX ""
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/old-gl-driver ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/old-gl-driver)
target_link_options(old_gl_driver PRIVATE ${TK_WIN_FLAGS})
tk_warnings(old_gl_driver)
add_dependencies(win_tests old_gl_driver)

# Wine fixture: one Xvfb display and one WINEPREFIX under this tree for the whole run.
set(TK_HARNESS ${CMAKE_SOURCE_DIR}/scripts/wine-harness.sh)
add_test(NAME wine_start COMMAND ${TK_HARNESS} start ${CMAKE_BINARY_DIR})
add_test(NAME wine_stop COMMAND ${TK_HARNESS} stop ${CMAKE_BINARY_DIR})
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine LABELS "wine;e2e")
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine LABELS "wine;e2e")

# The suite's own variables that a test sets for itself (a display and prefix of its own, the monitors a
# two-screen display must show, DLL overrides) are unset for every entry, so a calling shell's values never reach a test.
set(TK_SUITE_VARIABLES_UNSET
  "TK_DISPLAY=unset:;TK_WINEPREFIX=unset:;TK_EXPECT_NEGATIVE_ORIGIN=unset:;TK_EXPECT_MONITORS=unset:;TK_DLL_OVERRIDES=unset:")

# Its report (win_tests.xml) names every skipped test for the summary of scripts/test.sh.
string(REPLACE "/" "\\" TK_WIN_TESTS_REPORT "Z:${CMAKE_BINARY_DIR}/win_tests.xml")  # as Wine names it
add_test(NAME win_tests COMMAND win_tests --gtest_color=no "--gtest_output=xml:${TK_WIN_TESTS_REPORT}")
set_tests_properties(win_tests PROPERTIES FIXTURES_REQUIRED wine LABELS wine RUN_SERIAL ON
  ENVIRONMENT "TK_BUILD=${CMAKE_BINARY_DIR};TK_EXE=$<TARGET_FILE:TilmoKesp>;TK_SRC=${CMAKE_SOURCE_DIR}"
  ENVIRONMENT_MODIFICATION "${TK_SUITE_VARIABLES_UNSET}" TIMEOUT 900)

function(tk_script_tests label)
  foreach(script ${ARGN})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME ${label}.${name} COMMAND bash ${script})
    set_tests_properties(${label}.${name} PROPERTIES FIXTURES_REQUIRED wine LABELS ${label} RUN_SERIAL ON
      ENVIRONMENT "TK_BUILD=${CMAKE_BINARY_DIR};TK_EXE=$<TARGET_FILE:TilmoKesp>;TK_SRC=${CMAKE_SOURCE_DIR};TK_WIN_TESTS=$<TARGET_FILE:win_tests>"
      ENVIRONMENT_MODIFICATION "${TK_SUITE_VARIABLES_UNSET}" TIMEOUT 900)
  endforeach()
endfunction()
tk_script_tests(wine ${TK_WINE_SCRIPTS})
tk_script_tests(e2e ${TK_E2E_SCRIPTS})

# Benchmarks that need Win32 run as plain executables under Wine (scripts/bench.sh).
file(GLOB TK_WIN_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_win.cpp)
foreach(src ${TK_WIN_BENCHES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE tk_win)
  target_link_options(${name} PRIVATE ${TK_WIN_FLAGS})
endforeach()

# Per-module additions (extra libraries, generated sources): cmake/modules/*.cmake, included last.
file(GLOB TK_MODULE_CMAKE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/modules/*.cmake)
foreach(module ${TK_MODULE_CMAKE})
  include(${module})
endforeach()

# GCC for Windows keeps the stack 16-byte aligned but may still spill 256-bit values with aligned moves;
# the assembler turns those into unaligned ones (the AVX2 path of the rasterizer).
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/draw/highlight.cpp PROPERTIES
                            COMPILE_OPTIONS "-Wa,-muse-unaligned-vector-move")
