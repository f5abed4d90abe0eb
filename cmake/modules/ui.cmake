# The GUI's built-in proportional font: DejaVu Sans from fonts-dejavu-core, embedded at build time as a
# generated source (the font itself is never committed).
if(CMAKE_CROSSCOMPILING)
  set(tk_dejavu_ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  if(NOT EXISTS ${tk_dejavu_ttf})
    message(FATAL_ERROR "DejaVu Sans missing at ${tk_dejavu_ttf}: run scripts/setup.sh (fonts-dejavu-core)")
  endif()
  set(tk_dejavu_cpp ${CMAKE_BINARY_DIR}/generated/ui/dejavu_sans_font.cpp)
  add_custom_command(
    OUTPUT ${tk_dejavu_cpp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/ui
    COMMAND ${TK_PYTHON} -c "import sys; d = open(sys.argv[1], 'rb').read(); o = open(sys.argv[2], 'w'); o.write('// Generated from ' + sys.argv[1] + ' at build time.\\n#include <cstddef>\\nextern const unsigned char dejavu_sans_ttf[] = {\\n'); o.write(',\\n'.join(','.join(str(b) for b in d[i:i + 32]) for i in range(0, len(d), 32))); o.write('};\\nextern const std::size_t dejavu_sans_ttf_size = sizeof(dejavu_sans_ttf);\\n')" ${tk_dejavu_ttf} ${tk_dejavu_cpp}
    DEPENDS ${tk_dejavu_ttf}
    VERBATIM)
  target_sources(tk_win PRIVATE ${tk_dejavu_cpp})
endif()
