#include "capture/overlay_input.hpp"

#include <gtest/gtest.h>

#include "app/capture_flow.hpp"
#include "app_test_support.hpp"
#include "capture/selection_mapping.hpp"
#include "draw/draw_annotation.hpp"

namespace {

// The overlay's panel over a 960 x 600 window with the pointer signals made the way the window host
// makes them, so a drag starts at the press point only once the pointer has moved far enough.
struct Overlay {
  explicit Overlay(AppFixture& f) : f(f) {
    enter_overlay(*f.app, gradient_picture(480, 300), false, f.ctx, true);
    f.app->overlay_rect = {0, 0, 960, 600};
  }
  void frame(std::vector<InputEvent> events) {
    pointer.update(events, time += 1.0 / 60);
    const DragResponse r = signals.update(pointer, true);
    overlay_input(*f.app, f.ctx, r);
  }
  void drag(OverlayPoint from, OverlayPoint to) {
    frame({input::PointerMoved{{from.x, from.y}},
           input::PointerButtonEvent{{from.x, from.y}, PointerButton::Primary, true, {}}});
    frame({input::PointerMoved{{to.x, to.y}}});
    frame({input::PointerButtonEvent{{to.x, to.y}, PointerButton::Primary, false, {}}});
    frame({});
  }
  void click(OverlayPoint at) {
    frame({input::PointerMoved{{at.x, at.y}},
           input::PointerButtonEvent{{at.x, at.y}, PointerButton::Primary, true, {}}});
    frame({input::PointerButtonEvent{{at.x, at.y}, PointerButton::Primary, false, {}}});
  }
  AppFixture& f;
  PointerState pointer;
  DragSignals signals;
  double time = 0;
};

std::uint32_t pixel(const RgbaBuffer& p, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* px = p.at(x, y);
  return std::uint32_t(px[0]) | std::uint32_t(px[1]) << 8 | std::uint32_t(px[2]) << 16 | std::uint32_t(px[3]) << 24;
}

TEST(AppOverlayInput, SelectResizeMoveAndHide) {
  AppFixture f;
  Overlay o(f);
  o.drag({100, 100}, {300, 300});
  ASSERT_TRUE(f.app->selection.rect);
  EXPECT_EQ(*f.app->selection.rect, (OverlayRect{100, 100, 300, 300}));
  o.drag({300, 300}, {360, 340});  // the bottom-right handle
  EXPECT_EQ(*f.app->selection.rect, (OverlayRect{100, 100, 360, 340}));
  o.drag({220, 220}, {260, 240});  // inside: a move
  EXPECT_EQ(*f.app->selection.rect, (OverlayRect{140, 120, 400, 360}));

  f.app->overlay_tool = std::uint8_t(Tool::Hide);
  o.drag({180, 160}, {220, 200});
  EXPECT_EQ(f.app->undo_stack.size(), 1u);  // one copy, taken at the drag start
  EXPECT_EQ(pixel(f.app->undo_stack[0], 100, 90), pixel(gradient_picture(480, 300), 100, 90));
  EXPECT_FALSE(f.app->preview);
  EXPECT_FALSE(f.app->drag.active);
  const RgbaBuffer& p = *f.app->image;
  EXPECT_EQ(pixel(p, 90, 80), 0xFF1C1412u);
  EXPECT_EQ(pixel(p, 109, 99), 0xFF1C1412u);
  EXPECT_EQ(pixel(p, 110, 100), pixel(gradient_picture(480, 300), 110, 100));
  EXPECT_EQ(pixel(p, 89, 80), pixel(gradient_picture(480, 300), 89, 80));
  // The selection did not move while drawing.
  EXPECT_EQ(*f.app->selection.rect, (OverlayRect{140, 120, 400, 360}));

  auto crop = crop_to_selection(f.app->image, f.app->overlay_rect, f.app->selection);
  ASSERT_TRUE(crop);
  EXPECT_EQ(crop->width, 130u);
  EXPECT_EQ(crop->height, 120u);
  EXPECT_EQ(pixel(*crop, 0, 0), 0xFF5A3C46u);
  EXPECT_EQ(pixel(*crop, 30, 30), 0xFF1C1412u);
}

TEST(AppOverlayInput, DrawingToolsStillResizeAndStartNewSelections) {
  AppFixture f;
  Overlay o(f);
  f.app->selection.rect = OverlayRect{100, 100, 300, 300};
  f.app->overlay_tool = std::uint8_t(Tool::Rectangle);
  o.drag({300, 300}, {400, 350});  // a handle resizes whatever the tool
  EXPECT_EQ(*f.app->selection.rect, (OverlayRect{100, 100, 400, 350}));
  o.drag({500, 500}, {600, 580});  // outside: a new selection
  EXPECT_EQ(*f.app->selection.rect, (OverlayRect{500, 500, 600, 580}));
  EXPECT_TRUE(f.app->undo_stack.empty());

  // Text and Number do nothing on a drag inside.
  f.app->overlay_tool = std::uint8_t(Tool::Number);
  const RgbaBuffer before = *f.app->image;
  o.drag({520, 520}, {580, 560});
  EXPECT_EQ(*f.app->selection.rect, (OverlayRect{500, 500, 600, 580}));
  EXPECT_EQ(*f.app->image, before);
  EXPECT_TRUE(f.app->undo_stack.empty());
}

TEST(AppOverlayInput, PreviewDuringTheDragPenBurnsAtOnce) {
  AppFixture f;
  Overlay o(f);
  f.app->selection.rect = OverlayRect{100, 100, 500, 500};
  f.app->overlay_tool = std::uint8_t(Tool::Line);
  const RgbaBuffer original = *f.app->image;
  o.frame({input::PointerMoved{{200, 200}}, input::PointerButtonEvent{{200, 200}, PointerButton::Primary, true, {}}});
  o.frame({input::PointerMoved{{300, 300}}});
  ASSERT_TRUE(f.app->preview);
  EXPECT_EQ(*f.app->image, original);  // only the preview holds the shape
  EXPECT_NE(*f.app->preview, original);
  EXPECT_EQ(static_cast<FakeTexture&>(*f.app->image_texture).picture(), *f.app->preview);
  o.frame({input::PointerButtonEvent{{300, 300}, PointerButton::Primary, false, {}}});
  EXPECT_FALSE(f.app->preview);
  EXPECT_NE(*f.app->image, original);

  // A pen stroke leaving the selection keeps drawing outside it.
  f.app->overlay_tool = std::uint8_t(Tool::Pen);
  const RgbaBuffer before_pen = *f.app->image;
  o.frame({input::PointerMoved{{400, 400}}, input::PointerButtonEvent{{400, 400}, PointerButton::Primary, true, {}}});
  o.frame({input::PointerMoved{{800, 400}}});
  EXPECT_FALSE(f.app->preview);
  EXPECT_NE(*f.app->image, before_pen);
  EXPECT_NE(pixel(*f.app->image, 350, 200), pixel(before_pen, 350, 200));
  o.frame({input::PointerButtonEvent{{800, 400}, PointerButton::Primary, false, {}}});
  EXPECT_EQ(f.app->undo_stack.size(), 2u);
}

// Drag frames keep the preview's memory and put back and upload only the rows that changed; the
// preview must still be a fresh copy of the picture with the shape, and the texture must show it.
TEST(AppOverlayInput, PreviewAndTextureMatchAFreshCopyEveryFrame) {
  const std::vector<OverlayPoint> path{{300, 300}, {700, 500}, {310, 290}, {900, 120}, {120, 590},
                                       {500, 300}, {200, 220}, {959, 599}, {0, 0}, {480, 310}};
  for (std::uint8_t t : {std::uint8_t(Tool::Line), std::uint8_t(Tool::Arrow), std::uint8_t(Tool::Rectangle),
                         std::uint8_t(Tool::Ellipse), std::uint8_t(Tool::Highlight), std::uint8_t(Tool::Hide),
                         std::uint8_t(Tool::Pen)}) {
    for (std::uint32_t width : {2u, 16u}) {
      AppFixture f;
      Overlay o(f);
      f.app->selection.rect = OverlayRect{0, 0, 960, 600};
      f.app->overlay_tool = t;
      f.app->width = width;
      const auto& texture = static_cast<FakeTexture&>(*f.app->image_texture);
      const Tool tool = Tool(t);
      o.frame({input::PointerMoved{{400, 400}}, input::PointerButtonEvent{{400, 400}, PointerButton::Primary, true, {}}});
      for (const OverlayPoint& p : path) {
        o.frame({input::PointerMoved{{p.x, p.y}}});
        const PicturePoint c = screen_to_pixel(f.app->image, f.app->overlay_rect, p.x, p.y);
        if (tool == Tool::Pen) {
          EXPECT_FALSE(f.app->preview);
          EXPECT_EQ(texture.picture(), *f.app->image) << int(t) << " " << width;
          continue;
        }
        RgbaBuffer fresh = *f.app->image;
        draw_annotation(fresh, tool, 200, 200, c.x, c.y, {255, 90, 110, 255}, width, "", nullptr);
        ASSERT_TRUE(f.app->preview);
        EXPECT_EQ(*f.app->preview, fresh) << int(t) << " " << width << " at " << p.x << "," << p.y;
        EXPECT_EQ(texture.picture(), fresh) << int(t) << " " << width << " at " << p.x << "," << p.y;
      }
      o.frame({input::PointerButtonEvent{{480, 310}, PointerButton::Primary, false, {}}});
      EXPECT_FALSE(f.app->preview);
      EXPECT_EQ(texture.picture(), *f.app->image);
      EXPECT_GT(texture.row_sets, 0);
    }
  }
}

TEST(AppOverlayInput, NumberClicksCountWithoutAFont) {
  AppFixture f;
  Overlay o(f);
  f.app->selection.rect = OverlayRect{100, 100, 500, 500};
  f.app->overlay_tool = std::uint8_t(Tool::Number);
  o.click({200, 200});
  o.click({300, 300});
  o.click({700, 700});  // outside: nothing
  EXPECT_EQ(f.app->next_number, 3u);
  EXPECT_EQ(f.app->undo_stack.size(), 2u);
  EXPECT_EQ(*f.app->image, gradient_picture(480, 300));  // no font, no pixels
  undo(*f.app, {});
  EXPECT_EQ(f.app->next_number, 3u);  // undo does not give the counter back
}

TEST(AppOverlayInput, WindowPickFollowsThePointerUntilAClick) {
  AppFixture f;
  Overlay o(f);
  f.desktop->screen = {0, 0, 480, 300};
  f.desktop->window_under_pointer = WindowRect{-40, 10, 100, 60};
  f.app->window_pick = true;
  o.drag({100, 100}, {300, 300});  // no selection drag while picking
  EXPECT_EQ(*f.app->selection.rect, (OverlayRect{0, 20, 200, 120}));
  EXPECT_TRUE(f.app->window_pick);
  EXPECT_TRUE(std::holds_alternative<selection_mode::Idle>(f.app->selection.mode));
  f.desktop->window_under_pointer = WindowRect{200, 100, 300, 200};
  o.click({450, 250});
  EXPECT_FALSE(f.app->window_pick);
  EXPECT_EQ(*f.app->selection.rect, (OverlayRect{400, 200, 600, 400}));
}

// The pick asks for the screen pixel under the pointer: the virtual screen's origin plus the pointer's
// offset in the overlay scaled to picture pixels, truncated toward zero. The fake desktop's window is one
// pixel at exactly that place, so any other point finds nothing and the selection stays empty.
TEST(AppOverlayInput, WindowPickAsksForTheScreenPixelUnderThePointer) {
  struct Case {
    OverlayRect overlay;  // over a 480 x 300 picture
    ScreenRect screen;
    OverlayPoint pointer;
    std::int32_t x, y;       // the point asked about
    OverlayRect selection;   // the one-pixel window mapped back
  };
  const Case cases[] = {
      // A second monitor left of and above the primary one: the origin is negative.
      {{0, 0, 960, 600}, {-1920, -300, 480, 300}, {301, 99}, -1770, -251, {300, 98, 302, 100}},
      {{0, 0, 960, 600}, {-1920, -300, 480, 300}, {959.9f, 599.9f}, -1441, -1, {958, 598, 960, 600}},
      // An overlay not at the window's origin; 0.95 of a pixel is still the first pixel.
      {{100, 50, 1060, 650}, {-480, -300, 480, 300}, {101.9f, 51.9f}, -480, -300, {100, 50, 102, 52}},
      // Left of and above the overlay: toward zero, not downwards.
      {{100, 50, 1060, 650}, {-480, -300, 480, 300}, {99, 49}, -480, -300, {100, 50, 102, 52}},
      // Different scales across and down.
      {{0, 0, 960, 300}, {-1920, -300, 480, 300}, {301, 99.5f}, -1770, -201, {300, 99, 302, 100}},
      {{0, 0, 960, 600}, {1280, 0, 480, 300}, {480, 300}, 1520, 150, {480, 300, 482, 302}},
  };
  for (const Case& c : cases) {
    AppFixture f;
    Overlay o(f);
    f.app->overlay_rect = c.overlay;
    f.desktop->screen = c.screen;
    f.desktop->window_under_pointer = WindowRect{c.x, c.y, c.x + 1, c.y + 1};
    f.app->window_pick = true;
    o.frame({input::PointerMoved{{c.pointer.x, c.pointer.y}}});
    const std::string at = std::to_string(c.pointer.x) + "," + std::to_string(c.pointer.y);
    EXPECT_EQ(f.log->window_points, (std::vector<std::pair<std::int32_t, std::int32_t>>{{c.x, c.y}})) << at;
    ASSERT_TRUE(f.app->selection.rect) << at;
    EXPECT_EQ(*f.app->selection.rect, c.selection) << at;
    EXPECT_TRUE(f.app->window_pick);
  }
}

// A running worker enters the overlay in a frame still laid out for its old 1180 x 800 window; from the
// next frame on the overlay covers the 1920 x 1080 screen. In that first frame the toolkit knows no
// pointer yet and the system has it over the window. From the next frame on the window must be shown at
// its place on the screen, though no window is found again: the pointer is known to neither, the toolkit
// has it where no window is, or only the system has it, where no window is. A click then keeps exactly
// that window, and the copy crops exactly it.
TEST(AppOverlayInput, WindowPickFollowsTheOverlaysNewSize) {
  const OverlayRect old_window{0, 0, 1180, 800}, screen{0, 0, 1920, 1080};
  const WindowRect window{0, 0, 1026, 769};
  const OverlayRect picked{0, 0, 1026, 769};
  struct Case {
    const char* what;
    std::optional<ScreenPoint> system_pointer;  // from the second frame on
    std::vector<InputEvent> next_frame;
    OverlayPoint click;
  };
  const Case cases[] = {
      {"pointer unknown", std::nullopt, {}, {300, 300}},
      {"pointer where no window is", std::nullopt, {input::PointerMoved{{1500, 900}}}, {1500, 900}},
      {"only the system's pointer, where no window is", ScreenPoint{1500, 900}, {}, {1500, 900}},
  };
  for (const Case& c : cases) {
    AppFixture f;
    f.desktop->screen = {0, 0, 1920, 1080};
    f.desktop->window_under_pointer = window;
    f.desktop->cursor = ScreenPoint{300, 300};
    Overlay o(f);
    enter_overlay(*f.app, gradient_picture(1920, 1080), false, f.ctx, true);
    f.app->window_pick = true;
    f.app->overlay_rect = old_window;
    o.frame({});
    ASSERT_TRUE(f.app->selection.rect) << c.what;
    f.app->overlay_rect = screen;
    f.desktop->cursor = c.system_pointer;
    o.frame(c.next_frame);
    ASSERT_TRUE(f.app->selection.rect) << c.what;
    EXPECT_EQ(*f.app->selection.rect, picked) << c.what;
    o.frame({});  // and the frames after it, with nothing new
    EXPECT_EQ(*f.app->selection.rect, picked) << c.what;

    o.frame({input::PointerButtonEvent{{c.click.x, c.click.y}, PointerButton::Primary, true, {}}});
    o.frame({input::PointerButtonEvent{{c.click.x, c.click.y}, PointerButton::Primary, false, {}}});
    EXPECT_FALSE(f.app->window_pick) << c.what;
    ASSERT_TRUE(f.app->selection.rect) << c.what;
    EXPECT_EQ(*f.app->selection.rect, picked) << c.what;
    const auto crop = crop_to_selection(f.app->image, f.app->overlay_rect, f.app->selection);
    ASSERT_TRUE(crop) << c.what;
    EXPECT_EQ(*crop, copy_region(gradient_picture(1920, 1080), 0, 0, 1026, 769)) << c.what;
  }
}

// An overlay opened with the pointer still: the toolkit knows no pointer, so the pick looks where the
// system has it, and nowhere when the system cannot tell either (not at the overlay's corner, where
// another window sits). A pointer the toolkit knows comes first.
TEST(AppOverlayInput, WindowPickLooksWhereTheSystemHasThePointerWhenTheToolkitKnowsNone) {
  using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;
  struct Case {
    const char* what;
    std::vector<InputEvent> events;
    std::optional<ScreenPoint> system_pointer;
    WindowRect window;
    Points asked;
    std::optional<OverlayRect> selection;
  };
  const Case cases[] = {
      {"the system's pointer over a window", {}, ScreenPoint{150, 100}, {100, 50, 200, 150}, {{150, 100}},
       OverlayRect{200, 100, 400, 300}},
      {"no pointer anywhere, a window at the corner", {}, std::nullopt, {0, 0, 50, 50}, {}, std::nullopt},
      {"the toolkit's pointer before the system's", {input::PointerMoved{{300, 200}}}, ScreenPoint{10, 10},
       {100, 50, 200, 150}, {{150, 100}}, OverlayRect{200, 100, 400, 300}},
  };
  for (const Case& c : cases) {
    AppFixture f;
    Overlay o(f);
    f.desktop->screen = {0, 0, 480, 300};
    f.desktop->cursor = c.system_pointer;
    f.desktop->window_under_pointer = c.window;
    f.app->window_pick = true;
    o.frame(c.events);
    EXPECT_EQ(f.log->window_points, c.asked) << c.what;
    EXPECT_EQ(f.app->selection.rect, c.selection) << c.what;
    EXPECT_TRUE(f.app->window_pick) << c.what;
  }
}

// The next capture's pick starts with nothing: the window picked in the last one is not shown again
// while the pointer finds none.
TEST(AppOverlayInput, WindowPickForgetsTheLastCapturesWindow) {
  AppFixture f;
  Overlay o(f);
  f.desktop->screen = {0, 0, 480, 300};
  f.desktop->window_under_pointer = WindowRect{10, 10, 100, 100};
  f.app->window_pick = true;
  o.frame({input::PointerMoved{{50, 50}}});
  ASSERT_TRUE(f.app->selection.rect);
  enter_overlay(*f.app, gradient_picture(480, 300), false, f.ctx, true);
  f.app->window_pick = true;
  f.desktop->window_under_pointer.reset();
  o.frame({input::PointerMoved{{60, 60}}});
  EXPECT_FALSE(f.app->selection.rect);
}

TEST(AppOverlayCursor, HandlesInsideAndOutside) {
  AppFixture f;
  Overlay o(f);
  EXPECT_EQ(overlay_cursor(*f.app, OverlayPoint{5, 5}, false), OverlayCursor::Crosshair);  // no selection
  f.app->selection.rect = OverlayRect{100, 100, 300, 300};
  struct Case {
    OverlayPoint at;
    OverlayCursor cursor;
  };
  const Case cases[] = {
      {{100, 100}, OverlayCursor::ResizeNwSe}, {{305, 305}, OverlayCursor::ResizeNwSe},
      {{200, 100}, OverlayCursor::ResizeVertical}, {{300, 100}, OverlayCursor::ResizeNeSw},
      {{100, 200}, OverlayCursor::ResizeHorizontal}, {{200, 200}, OverlayCursor::Move},
      {{50, 50}, OverlayCursor::Crosshair},
  };
  for (const Case& c : cases) EXPECT_EQ(overlay_cursor(*f.app, c.at, true), c.cursor) << c.at.x << "," << c.at.y;
  f.app->overlay_tool = std::uint8_t(Tool::Pen);
  EXPECT_EQ(overlay_cursor(*f.app, OverlayPoint{200, 200}, true), OverlayCursor::Crosshair);
  EXPECT_EQ(overlay_cursor(*f.app, OverlayPoint{200, 200}, false), OverlayCursor::Unset);
}

}  // namespace
