# Source discovery. Files named *_win.cpp call Win32 (or the GUI toolkit) and build only for Windows;
# every other file under src/ is platform-free core. src/main/entry_win.cpp holds the process entry.
file(GLOB_RECURSE TK_ALL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
set(TK_CORE_SOURCES ${TK_ALL_SOURCES})
list(FILTER TK_CORE_SOURCES EXCLUDE REGEX "_win\\.cpp$")
set(TK_WIN_SOURCES ${TK_ALL_SOURCES})
list(FILTER TK_WIN_SOURCES INCLUDE REGEX "_win\\.cpp$")
list(FILTER TK_WIN_SOURCES EXCLUDE REGEX "/src/main/entry_win\\.cpp$")

file(GLOB TK_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
file(GLOB TK_WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/*.cpp)
file(GLOB TK_WINE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/*.sh)
file(GLOB TK_E2E_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.sh)

find_path(TK_STB_INCLUDE stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(TK_JSON_ROOT nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Only nlohmann/ itself, never the host's whole /usr/include (the MinGW tree must not see glibc headers).
set(TK_JSON_INCLUDE ${CMAKE_BINARY_DIR}/thirdparty/include)
file(MAKE_DIRECTORY ${TK_JSON_INCLUDE})
file(CREATE_LINK ${TK_JSON_ROOT}/nlohmann ${TK_JSON_INCLUDE}/nlohmann SYMBOLIC)
set(TK_GTEST_SOURCE /usr/src/googletest)

function(tk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

set(TK_DEFINES
  TK_UPDATE_HOST="${TK_UPDATE_HOST}"
  TK_WEB_HOST="${TK_WEB_HOST}"
  TK_VERSION_TEXT="${PROJECT_VERSION}")
