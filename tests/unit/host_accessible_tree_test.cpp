#include <gtest/gtest.h>

#include "host/accessible_tree.hpp"

namespace {

AccessibleWidget widget(std::uint32_t id, const char* name, RectF rect = {}) {
  AccessibleWidget w;
  w.id = id;
  w.name = name;
  w.rect = rect;
  return w;
}

AccessibleWidget focused(AccessibleWidget w) {
  w.focused = true;
  return w;
}

TEST(AccessibleTree, AChildKeepsItsIdWhileShownAndAGoneChildAnswersNothing) {
  AccessibleTree tree;
  tree.commit({widget(10, "Ayarlar"), widget(20, "Kaydet"), widget(30, "Kopyala")});
  const std::int32_t gear = tree.child_id(0), save = tree.child_id(1), copy = tree.child_id(2);
  EXPECT_NE(gear, save);
  EXPECT_NE(save, copy);
  EXPECT_GT(gear, 0);

  // "Kaydet" leaves the view; the others keep their ids although they moved in the order.
  tree.commit({widget(30, "Kopyala"), widget(10, "Ayarlar")});
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree.child_id(0), copy);
  EXPECT_EQ(tree.child_id(1), gear);
  EXPECT_EQ(tree.child(save), nullptr);
  ASSERT_NE(tree.child(copy), nullptr);
  EXPECT_EQ(tree.child(copy)->name, "Kopyala");

  // Back again it is another child: a client holding the old id still gets nothing, never this widget.
  tree.commit({widget(30, "Kopyala"), widget(10, "Ayarlar"), widget(20, "Kaydet")});
  const std::optional<std::int32_t> again = tree.child_of_widget(20);
  ASSERT_TRUE(again);
  EXPECT_NE(*again, save);
  EXPECT_EQ(tree.child(save), nullptr);
  EXPECT_EQ(tree.child(*again)->name, "Kaydet");
}

TEST(AccessibleTree, AWidgetDrawnTwiceInAFrameIsOneChild) {
  AccessibleTree tree;
  tree.commit({widget(10, "Ayarlar"), widget(10, "Ayarlar (again)"), widget(20, "Kaydet")});
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree.child(tree.child_id(0))->name, "Ayarlar");
}

TEST(AccessibleTree, TheFocusEventFollowsTheFocusOnly) {
  AccessibleTree tree;
  const AccessibleWidget a = widget(1, "A"), b = widget(2, "B");
  EXPECT_FALSE(tree.commit({a, b}).focus);
  const std::int32_t ida = tree.child_id(0), idb = tree.child_id(1);

  struct Step {
    bool a_focused, b_focused;
    std::optional<std::int32_t> event;
  };
  const Step steps[] = {
      {true, false, ida},          // Tab reaches A
      {true, false, std::nullopt}, // a frame that changes nothing raises nothing
      {false, true, idb},          // Tab on to B
      {false, false, std::nullopt},// the pointer hides the focus: no child holds it
      {false, true, idb},          // the keyboard shows it again
  };
  for (const Step& s : steps) {
    const AccessibleChanges changes =
        tree.commit({s.a_focused ? focused(a) : a, s.b_focused ? focused(b) : b});
    EXPECT_EQ(changes.focus, s.event);
    EXPECT_EQ(tree.focused_child(), s.a_focused ? std::optional(ida) : s.b_focused ? std::optional(idb) : std::nullopt);
  }
}

TEST(AccessibleTree, ANameOrValueChangeIsReportedForThatChild) {
  AccessibleTree tree;
  AccessibleWidget check = widget(5, "Şimdi denetle");
  AccessibleWidget combo = widget(6, "Alan kısayolu");
  combo.value = "Print Screen";
  tree.commit({check, combo});
  const std::int32_t check_id = tree.child_id(0), combo_id = tree.child_id(1);

  EXPECT_TRUE(tree.commit({check, combo}).names_changed.empty());
  check.name = "Denetleniyor…";
  EXPECT_EQ(tree.commit({check, combo}).names_changed, std::vector<std::int32_t>{check_id});
  combo.value = "F8";
  EXPECT_EQ(tree.commit({check, combo}).names_changed, std::vector<std::int32_t>{combo_id});
  // A widget that comes new is no change of a name.
  EXPECT_TRUE(tree.commit({check, combo, widget(7, "Kaydet")}).names_changed.empty());
}

TEST(AccessibleTree, TheChildUnderAPointIsTheSmallestShownOne) {
  AccessibleTree tree;
  AccessibleWidget window_button = widget(1, "Pencere", {0, 0, 100, 100});
  AccessibleWidget entry = widget(2, "3 saniye", {10, 10, 60, 40});
  AccessibleWidget hidden = widget(3, "scrolled away", {20, 20, 30, 30});
  hidden.offscreen = true;
  tree.commit({window_button, entry, hidden});
  EXPECT_EQ(tree.child_at({25, 25}), tree.child_id(1));
  EXPECT_EQ(tree.child_at({80, 80}), tree.child_id(0));
  EXPECT_EQ(tree.child_at({100, 100}), tree.child_id(0));  // edges count
  EXPECT_FALSE(tree.child_at({150, 20}));
}

}  // namespace
