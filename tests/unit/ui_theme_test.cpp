/*
 * Tests theme helpers and toolbar icon drawings: the Segoe UI font path built from a Windows
 * folder, the hover alpha and animation easing of icons, and the shapes each toolbar icon is drawn
 * from inside a 20 by 20 box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/theme.hpp"
#include "ui/toolbar_icons.hpp"

namespace {

struct PathCase {
  const char* name;
  // An absent windir must give an absent path, while an empty one gives a relative path.
  std::optional<std::string_view> windir;
  std::optional<std::string> path;
};
// The case's name where GoogleTest (and so ctest's list) would print its bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class SegoeFontPath : public testing::TestWithParam<PathCase> {};

TEST_P(SegoeFontPath, JoinsWindirWithTheFontsFolder) {
  EXPECT_EQ(segoe_font_path(GetParam().windir), GetParam().path);
}

// The generated test names are the case names, so each must stay a valid identifier. The table
// shows that a trailing separator on windir is not doubled, while the appended part always uses
// '/'.
INSTANTIATE_TEST_SUITE_P(Table, SegoeFontPath,
                         testing::Values(PathCase{"windir", "C:\\Windows", "C:\\Windows\\Fonts/segoeui.ttf"},
                                         PathCase{"windir_with_backslash", "C:\\Windows\\", "C:\\Windows\\Fonts/segoeui.ttf"},
                                         PathCase{"windir_with_slashes", "D:/win/", "D:/win/Fonts/segoeui.ttf"},
                                         PathCase{"empty_windir", "", "Fonts/segoeui.ttf"},
                                         PathCase{"no_windir", std::nullopt, std::nullopt}),
                         [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// The alpha is 20 times the fade, truncated, so 0.99 gives 19.8 and thus 19, and negatives give 0.
TEST(IconHoverAlpha, FadesToTwentyAndTruncates) {
  EXPECT_EQ(icon_hover_alpha(0.0f), 0);
  EXPECT_EQ(icon_hover_alpha(0.049f), 0);
  EXPECT_EQ(icon_hover_alpha(0.5f), 10);
  EXPECT_EQ(icon_hover_alpha(0.99f), 19);
  EXPECT_EQ(icon_hover_alpha(1.0f), 20);
  EXPECT_EQ(icon_hover_alpha(-1.0f), 0);
}

TEST(AnimateToward, TakesTheAnimationTimeForAWholeSwing) {
  // Each step moves by elapsed time over theme::animation_time, clamped to 0..1. The 0.06 step
  // reaching 0.5 implies 0.12, so 0.10 more overshoots and clamps to 1, and 0.03 back gives 0.75.
  float t = 0.0f;
  t = animate_toward(t, true, 0.06f, theme::animation_time);
  EXPECT_NEAR(t, 0.5f, 1e-6);
  t = animate_toward(t, true, 0.10f, theme::animation_time);
  EXPECT_EQ(t, 1.0f);
  t = animate_toward(t, false, 0.03f, theme::animation_time);
  EXPECT_NEAR(t, 0.75f, 1e-6);
  EXPECT_EQ(animate_toward(0.2f, false, 1.0f, theme::animation_time), 0.0f);
  EXPECT_EQ(animate_toward(0.2f, true, 0.0f, theme::animation_time), 0.2f);
}

std::vector<IconShape> shapes(ToolbarIcon i) { return icon_shapes(i); }

TEST(IconShapes, EveryIconHasShapesInsideItsBox) {
  // Points may stray 1e-4 past the 20-unit box to allow for float error; circles are checked on x
  // only, and labels not at all.
  auto inside = [](PointF p) { return p.x >= -1e-4f && p.x <= 20.0001f && p.y >= -1e-4f && p.y <= 20.0001f; };
  for (int i = 0; i < TOOLBAR_ICON_COUNT; ++i) {
    const auto list = shapes(static_cast<ToolbarIcon>(i));
    ASSERT_FALSE(list.empty()) << i;
    for (const IconShape& s : list) {
      if (const auto* l = std::get_if<icon::Line>(&s)) {
        EXPECT_TRUE(inside(l->a) && inside(l->b)) << i;
      } else if (const auto* r = std::get_if<icon::Rect>(&s)) {
        EXPECT_TRUE(inside(r->a) && inside(r->b)) << i;
      } else if (const auto* c = std::get_if<icon::Circle>(&s)) {
        EXPECT_TRUE(c->centre.x - c->radius >= 0 && c->centre.x + c->radius <= 20) << i;
      }
    }
  }
}

TEST(IconShapes, RedoIsTheMirrorOfUndo) {
  auto undo = shapes(ToolbarIcon::Undo);
  const auto redo = shapes(ToolbarIcon::Redo);
  ASSERT_EQ(undo.size(), redo.size());
  for (std::size_t i = 0; i < undo.size(); ++i) {
    // std::get requires every Undo shape to be a line; mirroring maps each x to 20 - x and keeps
    // y.
    auto l = std::get<icon::Line>(undo[i]);
    EXPECT_EQ((icon::Line{{20 - l.a.x, l.a.y}, {20 - l.b.x, l.b.y}}), std::get<icon::Line>(redo[i])) << i;
  }
}

TEST(IconShapes, SharedDrawings) {
  EXPECT_EQ(shapes(ToolbarIcon::OpenInEditor), shapes(ToolbarIcon::WindowCapture));
  auto highlight = shapes(ToolbarIcon::Highlight);
  auto pen = shapes(ToolbarIcon::Pen);
  // Highlight is the Pen drawing with one underline appended along the box's bottom edge.
  ASSERT_EQ(highlight.size(), pen.size() + 1);
  EXPECT_TRUE(std::equal(pen.begin(), pen.end(), highlight.begin()));
  EXPECT_EQ(highlight.back(), IconShape(icon::Line{{2, 20}, {18, 20}}));
  // Hide is the Rectangle's box, filled.
  const std::vector<IconShape> hide{icon::Rect{{2, 4}, {18, 16}, true}};
  const std::vector<IconShape> rectangle{icon::Rect{{2, 4}, {18, 16}, false}};
  EXPECT_EQ(shapes(ToolbarIcon::Hide), hide);
  EXPECT_EQ(shapes(ToolbarIcon::Rectangle), rectangle);
}

TEST(IconShapes, GearSpokesRunFromRadiusSevenToNineClockwiseFromPlusX) {
  const auto gear = shapes(ToolbarIcon::Gear);
  ASSERT_EQ(gear.size(), 10u);
  EXPECT_EQ(gear[0], IconShape(icon::Circle{{10, 10}, 6}));
  EXPECT_EQ(gear[1], IconShape(icon::Circle{{10, 10}, 2}));
  auto near = [](PointF a, PointF b) { return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f; };
  // The shapes after the two circles are eight spokes at 45 degree steps, so spoke 1 starts
  // 7/sqrt(2) along each axis from the centre.
  auto spoke = [&](int k) { return std::get<icon::Line>(gear[2 + k]); };
  EXPECT_TRUE(near(spoke(0).a, {17, 10}) && near(spoke(0).b, {19, 10}));
  EXPECT_TRUE(near(spoke(2).a, {10, 17}) && near(spoke(2).b, {10, 19}));  // +y is down
  EXPECT_TRUE(near(spoke(4).a, {3, 10}) && near(spoke(4).b, {1, 10}));
  const float d = 7.0f / std::sqrt(2.0f);
  EXPECT_TRUE(near(spoke(1).a, {10 + d, 10 + d}));
}

TEST(IconShapes, NumberShowsOneAtFourteenPoints) {
  const auto number = shapes(ToolbarIcon::Number);
  ASSERT_EQ(number.size(), 2u);
  // Only the second shape, the label, is checked here.
  const auto label = std::get<icon::Label>(number[1]);
  EXPECT_EQ(label.text, "1");
  EXPECT_EQ(label.size, 14.0f);
  EXPECT_EQ(label.centre, (PointF{10, 10}));
}

}  // namespace
