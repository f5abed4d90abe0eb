#!/usr/bin/env bash
# Old graphics drivers, stood in for by Mesa's own variables in the worker's environment: OpenGL 2.1,
# OpenGL 1.1 (Mesa keeps its non-power-of-two textures and edge clamping there), and no non-power-of-two
# textures (Mesa then reports an old version too). Under each the
# worker opens and the home screen, the editor after a full-screen capture and the area overlay show what
# the main renderer shows: each screenshot is compared with the unchanged driver's, allowing the few
# pixels where filtering rounds differently at edges. The renderer's Windows tests run under each too,
# with the backend and texture sizes each must get.
source "$TK_SRC/tests/support/wine_lib.sh"
source "$TK_SRC/tests/support/views_lib.sh"
views_setup
pattern $VIEWS_SCREEN_W $VIEWS_SCREEN_H "$TK_TEST_TMP/screen.ppm"
show_on_root "$TK_TEST_TMP/screen.ppm"
# Pixels that may differ by more than the fuzz below in a view of 1180 x 800 (or the 1600 x 1000 overlay).
ALLOWED=400

# shoot TAG: the three views under the environment in force, as views-drivers-TAG-*.png.
shoot() {
  start_worker --initial open && { shot "drivers-$1-home"; close_worker "$1: home"; }
  root_pattern
  start_worker --initial full && { shot "drivers-$1-editor"; close_worker "$1: editor"; }
  root_pattern
  xdotool mousemove 800 500
  if start_worker --initial area; then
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

shoot main
for stand_in in "MESA_GL_VERSION_OVERRIDE=2.1 fixed 1" "MESA_GL_VERSION_OVERRIDE=1.1 fixed 1" \
                "MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_non_power_of_two fixed 0"; do
  read -r variable renderer npot <<<"$stand_in"
  tag=$(printf '%s' "$variable" | tr -c 'A-Za-z0-9._-' '_')
  export "${variable?}"
  shoot "$tag"
  for view in home editor overlay; do
    main=$views_shots/views-drivers-main-$view.png
    old=$views_shots/views-drivers-$tag-$view.png
    [ -f "$main" ] && [ -f "$old" ] || { fail "$variable: no $view screenshot"; continue; }
    n=$(differing "$main" "$old")
    [[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -le $ALLOWED ] ||
      fail "$variable: $view differs from the main renderer's in $n pixels"
  done
  (cd "$TK_TEST_TMP" && TK_EXPECT_RENDERER=$renderer TK_EXPECT_NPOT=$npot "$TK_WINE_RUN" "$TK_WIN_TESTS" \
     --gtest_filter='Renderer.TheDriverOfThisRun*:LargePicture.WiderThanTheTextureLimit*' >"$TK_TEST_TMP/gtest.log" 2>&1) ||
    { cat "$TK_TEST_TMP/gtest.log" >&2; fail "$variable: the renderer's Windows tests"; }
  unset "${variable%%=*}"
done
finish
