#!/usr/bin/env bash
# Old graphics drivers. Windows' own software OpenGL (Remote Desktop without a GPU, many virtual
# machines) is stood in for by the old-driver test driver (tests/win/helper/old_gl_driver.cpp): an
# opengl32.dll beside a copy of the program, loaded with opengl32=n,b, that reports OpenGL 1.1 without
# non-power-of-two textures or edge clamping and a texture limit of 1024, and refuses larger textures,
# the toolkit's font texture included. At 96 DPI also OpenGL 2.1, OpenGL 1.1 (Mesa keeps its
# non-power-of-two textures and edge clamping there) and no non-power-of-two textures (Mesa then
# reports an old version too), stood in for by Mesa's own variables in the worker's environment.
# Under each the worker opens and the home screen, the editor after a full-screen capture and the area
# overlay show what the main renderer shows at the same scale: each screenshot is compared with the
# unchanged driver's, allowing the few pixels where filtering rounds differently at edges. The test
# driver runs at 96 and at 144 DPI, each on a display and prefix of its own (a run of this script per
# scale). The renderer's Windows tests run under each too, with the backend and texture sizes each must
# get.
source "$TK_SRC/tests/support/wine_lib.sh"
if [ $# -eq 0 ]; then
  rc=0
  for dpi in 96 144; do bash "$0" "$dpi" || rc=1; done
  exit $rc
fi
dpi=$1
source "$TK_SRC/tests/support/views_lib.sh"
# Room for the 1180 x 800-point window at 144 DPI (1770 x 1200 pixels and its frame).
[ "$dpi" = 96 ] || { VIEWS_SCREEN_W=2000; VIEWS_SCREEN_H=1300; }
views_setup

# The scale is read when a Wine session starts: the held session ends, the next one starts at $dpi.
[ "$dpi" = 96 ] || views_dpi "$dpi"

pattern $VIEWS_SCREEN_W $VIEWS_SCREEN_H "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"
# Pixels that may differ by more than the fuzz below in a view of 1180 x 800 (or the 1600 x 1000 overlay),
# and as many more as a larger scale gives that view.
ALLOWED=$((400 * dpi * dpi / (96 * 96)))
# The old-driver test driver beside copies of the program and of the Windows tests.
driver_dir=$TK_TEST_TMP/old-driver
mkdir -p "$driver_dir"
cp "$TK_BUILD/old-gl-driver/opengl32.dll" "$TK_EXE" "$TK_WIN_TESTS" "$driver_dir/"
program=$TK_EXE

# The window as it is now, at its own size (the home screen at the system's scale, the editor after a
# capture at one pixel per point).
drivers_shot() {
  rest_pointer
  local size
  size=$(xwininfo -id "$window" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}')
  import -window root -crop "$size+$ox+$oy" +repage "$views_shots/views-drivers-$1.png"
}
# shoot TAG: the three views under the environment in force, as views-drivers-TAG-*.png.
shoot() {
  TK_EXE=$program start_worker --initial open && { drivers_shot "$1-home"; close_worker "$1: home"; }
  root_pattern
  TK_EXE=$program start_worker --initial full && { drivers_shot "$1-editor"; close_worker "$1: editor"; }
  root_pattern
  xdotool mousemove 800 500
  if TK_EXE=$program start_worker --initial area; then
    xdotool mousemove 300 200 mousedown 1 mousemove 340 240 mousemove 700 500
    sleep 0.8
    xdotool mouseup 1
    sleep 0.8
    import -window root "$views_shots/views-drivers-$1-overlay.png"
    xdotool key Escape
    wait_program "$1: overlay"
  fi
  show_on_root "$TK_TEST_TMP/screen.ppm"
}
# The pattern on the root window, read back until it is there: a capture of anything else would make
# the views differ for a reason of their own.
root_pattern() {
  local i
  for i in 1 2 3 4 5; do
    show_on_root "$TK_TEST_TMP/screen.ppm"
    import -window root "$TK_TEST_TMP/root.ppm"
    [ "$(/usr/bin/compare -metric AE "$TK_TEST_TMP/screen.ppm" "$TK_TEST_TMP/root.ppm" null: 2>&1)" = 0 ] && return 0
    sleep 1
  done
  fail "the root window does not show the pattern"
}
differing() { /usr/bin/compare -metric AE -fuzz 6% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
size_of() { /usr/bin/identify -format '%wx%h' "$1"; }

shoot "main-$dpi"
# The home screen opens at the system's scale: a window that is not 1180 points wide at this scale
# means the scale did not take.
expect_eq "$(size_of "$views_shots/views-drivers-main-$dpi-home.png")" \
  "$((1180 * dpi / 96))x$((800 * dpi / 96))" "home screen at $dpi DPI"

# Each: what stands in, the backend, non-power-of-two textures, the tiles of the 20000-pixel picture,
# and the Windows tests to run under it.
renderer_tests='Renderer.TheDriverOfThisRun*:LargePicture.WiderThanTheTextureLimit*'
stand_ins=("driver fixed 0 20 $renderer_tests:LargePicture.NoEdgeBlends*:LargePicture.AnUploadOpenGLRefuses*:LargePicture.ATextureWhoseUpload*:FontAtlas.AWorker*")
[ "$dpi" = 96 ] && stand_ins+=("MESA_GL_VERSION_OVERRIDE=2.1 fixed 1 3 $renderer_tests"
                               "MESA_GL_VERSION_OVERRIDE=1.1 fixed 1 3 $renderer_tests"
                               "MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_non_power_of_two fixed 0 3 $renderer_tests")
[ "$dpi" = 96 ] || renderer_tests="$renderer_tests:FontAtlas.AWorker*"
for stand_in in "${stand_ins[@]}"; do
  read -r variable renderer npot tiles filter <<<"$stand_in"
  tests=$TK_WIN_TESTS
  if [ "$variable" = driver ]; then
    tag=old-gl-driver
    program=$driver_dir/$(basename "$TK_EXE")
    tests=$driver_dir/$(basename "$TK_WIN_TESTS")
    export TK_DLL_OVERRIDES=opengl32=n,b
  else
    tag=$(printf '%s' "$variable" | tr -c 'A-Za-z0-9._-' '_')
    export "${variable?}"
  fi
  shoot "$tag-$dpi"
  for view in home editor overlay; do
    main=$views_shots/views-drivers-main-$dpi-$view.png
    old=$views_shots/views-drivers-$tag-$dpi-$view.png
    [ -f "$main" ] && [ -f "$old" ] || { fail "$tag at $dpi DPI: no $view screenshot"; continue; }
    if [ "$variable" = driver ] && [ "$dpi" != 96 ] && [ "$view" = home ]; then
      # The home screen draws at the system's scale, whose glyphs do not all fit a 1024 texture: they
      # are rasterized at one pixel per point and drawn magnified, so edges and advances round apart
      # from the main renderer's. Its text must still be text: the same lines, and about as many pixels
      # of text colour (letters drawn as blocks fill their whole rectangles, several times as many).
      expect_eq "$(pixels lines "$old" F3F5F7 | tr '\n' ' ')" "$(pixels lines "$main" F3F5F7 | tr '\n' ' ')" \
        "$tag at $dpi DPI: $view text lines"
      a=$(pixels count "$main" F3F5F7); b=$(pixels count "$old" F3F5F7)
      [[ "$a" =~ ^[1-9][0-9]*$ && "$b" =~ ^[0-9]+$ ]] && [ $((b * 5)) -ge $((a * 4)) ] && [ $((b * 4)) -le $((a * 5)) ] ||
        fail "$tag at $dpi DPI: $view has $b pixels of text colour, the main renderer's $a"
      continue
    fi
    n=$(differing "$main" "$old")
    [[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -le $ALLOWED ] ||
      fail "$tag at $dpi DPI: $view differs from the main renderer's in $n pixels"
  done
  (cd "$TK_TEST_TMP" && TK_EXPECT_RENDERER=$renderer TK_EXPECT_NPOT=$npot TK_EXPECT_TILES=$tiles \
     "$TK_WINE_RUN" "$tests" --gtest_filter="$filter" >"$TK_TEST_TMP/gtest.log" 2>&1) ||
    { cat "$TK_TEST_TMP/gtest.log" >&2; fail "$tag at $dpi DPI: the renderer's Windows tests"; }
  program=$TK_EXE
  unset TK_DLL_OVERRIDES
  [ "$variable" = driver ] || unset "${variable%%=*}"
done
# The main renderer's own run of the tests that need a scale of their own.
if [ "$dpi" != 96 ]; then
  (cd "$TK_TEST_TMP" && "$TK_WINE_RUN" "$TK_WIN_TESTS" --gtest_filter="$renderer_tests" >"$TK_TEST_TMP/gtest.log" 2>&1) ||
    { cat "$TK_TEST_TMP/gtest.log" >&2; fail "main renderer at $dpi DPI: the renderer's Windows tests"; }
fi
finish
