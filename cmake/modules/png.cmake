# The PNG encoder's deflate: libdeflate, built from Debian's source package for both trees by
# scripts/setup.d/libdeflate.sh, linked into the core.
set(TK_LIBDEFLATE_DIR "${CMAKE_SOURCE_DIR}/build/_deps/libdeflate" CACHE PATH "libdeflate built by scripts/setup.sh")
if(CMAKE_CROSSCOMPILING)
  set(tk_libdeflate_lib ${TK_LIBDEFLATE_DIR}/mingw/libdeflate.a)
else()
  set(tk_libdeflate_lib ${TK_LIBDEFLATE_DIR}/host/libdeflate.a)
endif()
if(NOT EXISTS ${tk_libdeflate_lib} OR NOT EXISTS ${TK_LIBDEFLATE_DIR}/include/libdeflate.h)
  message(FATAL_ERROR "libdeflate missing at ${TK_LIBDEFLATE_DIR}: run scripts/setup.sh")
endif()
add_library(tk_libdeflate STATIC IMPORTED)
set_target_properties(tk_libdeflate PROPERTIES
  IMPORTED_LOCATION ${tk_libdeflate_lib}
  INTERFACE_INCLUDE_DIRECTORIES ${TK_LIBDEFLATE_DIR}/include)
target_link_libraries(tk_core PUBLIC tk_libdeflate)
