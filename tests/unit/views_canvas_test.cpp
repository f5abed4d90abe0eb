// The editor canvas's input on a picture of 200 x 100 pixels shown at half size from (50, 40).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "app/capture_flow.hpp"
#include "app_test_support.hpp"
#include "ui/editor_canvas.hpp"

namespace {

constexpr PointF ORIGIN{50, 40};
constexpr float SCALE = 0.5f;

// The screen point over picture position (x, y).
PointF at(float x, float y) { return {ORIGIN.x + x * SCALE, ORIGIN.y + y * SCALE}; }

DragResponse click(PointF p) {
  DragResponse r;
  r.clicked = true;
  r.pointer = p;
  return r;
}
DragResponse drag_start(PointF p) {
  DragResponse r;
  r.drag_started = r.dragged = true;
  r.pointer = p;
  return r;
}
DragResponse drag_to(PointF p) {
  DragResponse r;
  r.dragged = true;
  r.pointer = p;
  return r;
}
DragResponse drag_stop(std::optional<PointF> p) {
  DragResponse r;
  r.drag_stopped = true;
  r.pointer = p;
  return r;
}

struct Canvas : testing::Test {
  Canvas() {
    set_image(app(), gradient_picture(200, 100), f.ctx);
    app().status_text = "status before";
    app().color = {255, 0, 0, 255};
    app().width = 4;
  }
  EditorApp& app() { return *f.app; }
  std::optional<RectF> frame(const DragResponse& r) { return canvas_input(app(), f.ctx, r, ORIGIN, SCALE); }
  const RgbaBuffer& shown() { return dynamic_cast<FakeTexture&>(*app().image_texture).picture(); }

  AppFixture f;
  const RgbaBuffer original = gradient_picture(200, 100);
};

TEST_F(Canvas, CropDragShowsAFrameThenCutsThePictureAndUndoBringsItBack) {
  app().editor_tool = Tool::Crop;
  app().next_number = 5;
  EXPECT_EQ(frame(drag_start(at(20.4f, 10.6f))), (RectF{at(20.4f, 10.6f).x, at(20.4f, 10.6f).y, at(20.4f, 10.6f).x,
                                                        at(20.4f, 10.6f).y}));
  EXPECT_EQ(app().undo_stack.size(), 1u);  // Crop pushes an undo copy at the drag start too
  const std::optional<RectF> mid = frame(drag_to(at(120, 60)));
  ASSERT_TRUE(mid);
  EXPECT_FLOAT_EQ(mid->x0, at(20.4f, 0).x);
  EXPECT_FLOAT_EQ(mid->y1, at(0, 60).y);
  EXPECT_EQ(*app().image, original);  // the frame touches no pixel
  EXPECT_FALSE(app().preview);

  EXPECT_FALSE(frame(drag_stop(at(120.7f, 60.2f))));
  ASSERT_EQ(app().image->width, 100u);  // columns 20 .. 119
  ASSERT_EQ(app().image->height, 50u);  // rows 10 .. 59
  EXPECT_EQ(app().image->at(0, 0)[0], 20);
  EXPECT_EQ(app().image->at(0, 0)[1], 10);
  EXPECT_EQ(app().image->at(99, 49)[0], 119);
  EXPECT_EQ(shown(), *app().image);
  EXPECT_FALSE(app().drag.active);
  // Not a new picture: history, number, zoom and status stay.
  EXPECT_EQ(app().undo_stack.size(), 1u);
  EXPECT_EQ(app().next_number, 5u);
  EXPECT_FLOAT_EQ(app().zoom, 1.0f);
  EXPECT_EQ(app().status_text, "status before");

  undo(app(), [&] { refresh_texture(app(), f.ctx); });
  EXPECT_EQ(*app().image, original);
  EXPECT_EQ(shown(), original);
}

TEST_F(Canvas, CropInsideOnePixelColumnOrRowKeepsThePicture) {
  app().editor_tool = Tool::Crop;
  for (auto [from, to] : {std::pair{at(30.1f, 5), at(30.9f, 90)}, std::pair{at(5, 42.2f), at(150, 42.8f)}}) {
    frame(drag_start(from));
    frame(drag_to(to));
    frame(drag_stop(to));
    EXPECT_EQ(*app().image, original);
  }
}

TEST_F(Canvas, CropFromOutsideThePictureStopsAtItsEdges) {
  app().editor_tool = Tool::Crop;
  frame(drag_start({ORIGIN.x - 30, ORIGIN.y - 30}));
  frame(drag_stop(at(50, 40)));
  ASSERT_EQ(app().image->width, 50u);
  ASSERT_EQ(app().image->height, 40u);
  EXPECT_EQ(app().image->at(0, 0)[0], 0);
}

// The far sides too: a drag that reaches or passes them keeps their columns and rows.
TEST_F(Canvas, CropPastTheFarSidesKeepsTheirPixels) {
  app().editor_tool = Tool::Crop;
  frame(drag_start({ORIGIN.x - 30, ORIGIN.y - 30}));
  const std::optional<RectF> shown_frame = frame(drag_to(at(260, 130)));
  ASSERT_TRUE(shown_frame);
  EXPECT_EQ(*shown_frame, (RectF{ORIGIN.x, ORIGIN.y, at(200, 100).x, at(200, 100).y}));
  frame(drag_stop(at(260, 130)));
  EXPECT_EQ(*app().image, original);
  EXPECT_EQ(app().undo_stack.size(), 1u);

  // From beyond the bottom-right corner back into the picture: the last column and row stay.
  frame(drag_start(at(300, 300)));
  frame(drag_to(at(150, 60)));
  frame(drag_stop(at(150, 60)));
  ASSERT_EQ(app().image->width, 50u);   // columns 150 .. 199
  ASSERT_EQ(app().image->height, 40u);  // rows 60 .. 99
  EXPECT_EQ(app().image->at(49, 39)[0], 199);
  EXPECT_EQ(app().image->at(49, 39)[1], 99);
}

TEST_F(Canvas, ShapeToolsPreviewWhileDraggingAndBurnAtTheRelease) {
  app().editor_tool = Tool::Rectangle;
  frame(drag_start(at(20, 20)));
  frame(drag_to(at(80, 60)));
  ASSERT_TRUE(app().preview);
  EXPECT_EQ(*app().image, original);
  EXPECT_NE(*app().preview, original);
  EXPECT_EQ(shown(), *app().preview);
  const RgbaBuffer previewed = *app().preview;
  frame(drag_stop(at(80, 60)));
  EXPECT_FALSE(app().preview);
  EXPECT_EQ(*app().image, previewed);
  EXPECT_EQ(shown(), *app().image);
  EXPECT_EQ(app().undo_stack.size(), 1u);
}

TEST_F(Canvas, PenBurnsAsItGoes) {
  app().editor_tool = Tool::Pen;
  frame(drag_start(at(10, 10)));
  frame(drag_to(at(90, 10)));
  EXPECT_NE(*app().image, original);
  EXPECT_FALSE(app().preview);
  ASSERT_TRUE(app().drag.last);
  EXPECT_FLOAT_EQ(app().drag.last->x, 90);
  const std::uint8_t* mid = app().image->at(50, 10);
  EXPECT_EQ(mid[0], 255);
  EXPECT_EQ(mid[1], 0);
  const RgbaBuffer after_drag = *app().image;
  frame(drag_stop(at(90, 10)));
  EXPECT_EQ(*app().image, after_drag);  // the stroke was complete
}

TEST_F(Canvas, ClicksStampOnlyTextAndNumber) {
  app().editor_tool = Tool::Arrow;
  frame(click(at(50, 50)));
  EXPECT_TRUE(app().undo_stack.empty());

  // The fixture's WINDIR has no font: the stamps still take an undo copy and the number still counts.
  ASSERT_FALSE(app().text_font);
  app().editor_tool = Tool::Number;
  frame(click(at(50, 50)));
  frame(click(at(60, 50)));
  EXPECT_EQ(app().next_number, 3u);
  EXPECT_EQ(app().undo_stack.size(), 2u);
  app().editor_tool = Tool::Text;
  frame(click(at(50, 50)));
  EXPECT_EQ(app().undo_stack.size(), 3u);
  EXPECT_EQ(*app().image, original);
}

TEST_F(Canvas, StampToolsDoNotDrag) {
  app().editor_tool = Tool::Number;
  frame(drag_start(at(10, 10)));
  frame(drag_to(at(90, 90)));
  frame(drag_stop(at(90, 90)));
  EXPECT_FALSE(app().drag.active);
  EXPECT_TRUE(app().undo_stack.empty());
  EXPECT_EQ(app().next_number, 1u);
  EXPECT_EQ(*app().image, original);
}

TEST_F(Canvas, WithoutAPointerPositionNothingIsDrawnButTheDragEnds) {
  app().editor_tool = Tool::Number;
  DragResponse no_pointer = click(at(0, 0));
  no_pointer.pointer.reset();
  frame(no_pointer);
  EXPECT_EQ(app().next_number, 1u);

  app().editor_tool = Tool::Ellipse;
  frame(drag_start(at(10, 10)));
  frame(drag_to(at(90, 90)));
  ASSERT_TRUE(app().preview);
  frame(drag_stop(std::nullopt));
  EXPECT_FALSE(app().drag.active);
  EXPECT_FALSE(app().preview);
  EXPECT_EQ(*app().image, original);
  EXPECT_EQ(shown(), original);
}

// The pointer as the host feeds it: presses and moves through the host's drag signals, so a drag is
// recognised only once the pointer has gone the threshold from the press.
struct HostDrag {
  PointerState pointer;
  DragSignals signals;
  double time = 0;
  DragResponse frame(std::vector<InputEvent> events) {
    pointer.update(events, time += 1.0 / 60);
    const RectF picture{at(0, 0).x, at(0, 0).y, at(200, 100).x, at(200, 100).y};
    return signals.update(pointer, pointer.pos() && picture.contains(*pointer.pos()));
  }
};

InputEvent press_at(PointF p, bool down) { return input::PointerButtonEvent{p, PointerButton::Primary, down, {}}; }

// Presses at picture position `from`, moves one picture pixel per frame to `to` (the threshold is
// crossed a step at a time, as a hand crosses it) and releases there.
void drag_in_pixel_steps(Canvas& c, PointF from, PointF to) {
  HostDrag host;
  c.frame(host.frame({input::PointerMoved{at(from.x, from.y)}, press_at(at(from.x, from.y), true)}));
  const int steps = int(std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)));
  for (int i = 1; i <= steps; ++i) {
    const float t = float(i) / float(steps);
    const PointF step = at(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    c.frame(host.frame({input::PointerMoved{step}}));
  }
  c.frame(host.frame({press_at(at(to.x, to.y), false)}));
}

// A crop pressed on the first pixel and dragged to the far corner keeps the whole picture.
TEST_F(Canvas, CropDragBeginsWhereTheButtonWentDown) {
  app().editor_tool = Tool::Crop;
  drag_in_pixel_steps(*this, {0.25f, 0.25f}, {200, 100});
  EXPECT_EQ(app().image->width, 200u);
  EXPECT_EQ(app().image->height, 100u);
  EXPECT_EQ(*app().image, original);
  EXPECT_EQ(app().undo_stack.size(), 1u);
  // Off the top-left only: the right and bottom edges stay.
  drag_in_pixel_steps(*this, {30.25f, 20.25f}, {200, 100});
  ASSERT_EQ(app().image->width, 170u);
  ASSERT_EQ(app().image->height, 80u);
  EXPECT_EQ(app().image->at(0, 0)[0], 30);
  EXPECT_EQ(app().image->at(0, 0)[1], 20);
}

// A line's first pixel is the pressed one, and nothing is drawn before it.
TEST_F(Canvas, LineDragBeginsWhereTheButtonWentDown) {
  app().editor_tool = Tool::Line;
  app().width = 2;
  drag_in_pixel_steps(*this, {20.5f, 30.5f}, {120.5f, 30.5f});
  EXPECT_FLOAT_EQ(app().drag.start.x, 20.5f);
  EXPECT_FLOAT_EQ(app().drag.start.y, 30.5f);
  const std::uint8_t* first = app().image->at(20, 30);
  EXPECT_EQ((std::array{first[0], first[1], first[2]}), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(app().image->at(16, 30)[0], original.at(16, 30)[0]);
  EXPECT_EQ(app().image->at(16, 30)[1], original.at(16, 30)[1]);
}

TEST_F(Canvas, APressThatStaysWithinTheThresholdIsNoDrag) {
  app().editor_tool = Tool::Line;
  HostDrag host;
  frame(host.frame({input::PointerMoved{at(20, 30)}, press_at(at(20, 30), true)}));
  for (float x : {21.0f, 23.0f, 25.0f}) frame(host.frame({input::PointerMoved{at(x, 30)}}));  // 2.5 points away
  frame(host.frame({press_at(at(25, 30), false)}));
  EXPECT_FALSE(app().drag.active);
  EXPECT_TRUE(app().undo_stack.empty());
  EXPECT_EQ(*app().image, original);
}

TEST_F(Canvas, NothingWithoutAPicture) {
  app().image.reset();
  app().editor_tool = Tool::Number;
  EXPECT_FALSE(frame(click(at(10, 10))));
  EXPECT_EQ(app().next_number, 1u);
}

}  // namespace
