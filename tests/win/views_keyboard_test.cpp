// The keyboard alone in the worker's views: Tab and Shift+Tab move the focus across the header, the home
// screen, the settings window and the toolbars; Space and Enter press what the keyboard moved the focus
// to and nothing else; the focused icon button is outlined, and no focus shows after the pointer moves;
// the width slider takes no typed value; the shortcuts and Enter on the overlay keep their meanings.
#include <gtest/gtest.h>

#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/capture_flow.hpp"
#include "ui/toolbar_icons.hpp"
#include "ui/widgets_win.hpp"
#include "views_rig.hpp"

namespace {

using namespace views_rig;

const Modifiers SHIFT{false, false, true, false};
const Modifiers CTRL{false, true, false, true};

struct Keyboard : ::testing::Test {
  Rig rig;

  void tap(Key k, Modifiers m = {}) {
    rig.frame({key(k, true, m)});
    rig.frame({key(k, false, m)});
    rig.settle();
  }
  // Tab (Shift+Tab when `back`) until the widget `id` holds the focus; false when 40 presses do not reach it.
  bool tab_to(ImGuiID id, bool back = false) {
    for (int i = 0; i < 40; ++i) {
      tap(Key::Tab, back ? SHIFT : Modifiers{});
      if (GImGui->NavId == id) return true;
    }
    return false;
  }
  ImGuiWindow* window(const char* name) {
    ImGuiWindow* w = find_window(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  ImGuiID gear() { return label_id_under(window("brand-header"), int(ToolbarIcon::Gear), "Ayarlar"); }
  ImGuiID tool(const char* area, Tool t) { return label_id_under(window(area), int(t) + 1, tool_label(t)); }
  // The icon button's outline: the frame drew its colour in the strip along the focused square's top
  // edge (the stroke's vertices stand at the ends of its straight part), where nothing else of the
  // button is drawn (the icon keeps 7 points from the edges).
  bool outlined(const char* area, ImGuiID id) {
    const ImGuiContext& g = *GImGui;
    if (g.NavId != id || g.NavWindow == nullptr) return false;
    const ImRect r = ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[0]);
    return drew_colour_in(area, im_color(theme::icon_focus_outline), {r.Min.x, r.Min.y - 1, r.Max.x, r.Min.y + 2});
  }
};

TEST_F(Keyboard, HomeScreenAndSettingsWindowWithTheKeyboardAlone) {
  ASSERT_FALSE(rig.app().image);
  const ImGuiID cursor_box = [&] {
    rig.app().settings_open = true;
    rig.settle();
    const ImGuiID id = label_id(window("settings-scroll"), "Fare imlecini görüntüye dahil et");
    rig.app().settings_open = false;
    rig.settle();
    return id;
  }();

  // The first Tab reaches the header's settings button (the header is the topmost window) and outlines it.
  tap(Key::Tab);
  ASSERT_EQ(GImGui->NavId, gear());
  EXPECT_TRUE(outlined("brand-header", gear()));
  tap(Key::Space);
  ASSERT_TRUE(rig.app().settings_open);

  // On into the settings window, to a check box; Space flips it, and Enter flips it back.
  ASSERT_TRUE(tab_to(cursor_box));
  const bool cursor = rig.app().cursor;
  tap(Key::Space);
  EXPECT_NE(rig.app().cursor, cursor);
  tap(Key::Enter);
  EXPECT_EQ(rig.app().cursor, cursor);
  EXPECT_FALSE(rig.host().widget_has_keyboard_focus());  // a focused check box takes no shortcut away

  // The pointer moved: no focus shows, and Space presses nothing until the keyboard moves the focus again.
  rig.frame({move({1100, 700})});
  rig.settle();
  tap(Key::Space);
  EXPECT_EQ(rig.app().cursor, cursor);
  tap(Key::Tab, SHIFT);
  tap(Key::Tab);
  ASSERT_EQ(GImGui->NavId, cursor_box);
  tap(Key::Space);
  EXPECT_NE(rig.app().cursor, cursor);

  // Back to the settings button, which closes the window; it keeps the focus and its outline.
  ASSERT_TRUE(tab_to(gear(), true));
  tap(Key::Enter);
  EXPECT_FALSE(rig.app().settings_open);
  EXPECT_TRUE(outlined("brand-header", gear()));
  rig.frame({move({1000, 650})});
  rig.settle();
  EXPECT_FALSE(outlined("brand-header", gear()));
}

TEST_F(Keyboard, AClickedWidgetIsNotPressedBySpaceOrEnter) {
  rig.app().settings_open = true;
  rig.settle();
  const char* label = "Fare imlecini görüntüye dahil et";
  const auto at = rig.locate_label("settings-scroll", label);
  ASSERT_TRUE(at);
  const bool cursor = rig.app().cursor;
  rig.click(*at);
  rig.settle();
  ASSERT_NE(rig.app().cursor, cursor);
  // The click gave the check box the toolkit's focus, but not one that shows or that the keys press.
  ASSERT_EQ(GImGui->NavId, label_id(window("settings-scroll"), label));
  tap(Key::Space);
  tap(Key::Enter);
  EXPECT_NE(rig.app().cursor, cursor);
  // A hovered one neither.
  rig.frame({move(*at)});
  tap(Key::Space);
  EXPECT_NE(rig.app().cursor, cursor);
}

TEST_F(Keyboard, EditorToolbarToolAndWidthSlider) {
  set_image(rig.app(), RgbaBuffer(300, 200), rig.ctx());
  rig.settle();
  ASSERT_EQ(rig.app().editor_tool, Tool::Arrow);
  ASSERT_TRUE(tab_to(tool("editor-tools", Tool::Rectangle)));
  EXPECT_TRUE(outlined("editor-tools", tool("editor-tools", Tool::Rectangle)));
  tap(Key::Space);
  EXPECT_EQ(rig.app().editor_tool, Tool::Rectangle);
  tap(Key::Tab);
  tap(Key::Enter);
  EXPECT_EQ(rig.app().editor_tool, Tool::Ellipse);

  // The slider: Enter takes it for the arrows, one step a press; it opens no number entry.
  const ImGuiID slider = window("editor-tools")->GetID("##width");
  ASSERT_TRUE(tab_to(slider));
  const std::uint32_t width = rig.app().width;
  tap(Key::Enter);
  EXPECT_FALSE(rig.host().widget_has_keyboard_focus());
  tap(Key::Right);
  tap(Key::Right);
  EXPECT_EQ(rig.app().width, width + 2);
  tap(Key::Space);  // lets it go
  EXPECT_EQ(GImGui->ActiveId, 0u);
  // The arrows mean nothing once it is let go.
  tap(Key::Right);
  EXPECT_EQ(rig.app().width, width + 2);
  EXPECT_EQ(rig.app().editor_tool, Tool::Ellipse);
}

// Ctrl+click would open the toolkit's number entry over the width slider: a field for typing that holds
// the keyboard, so the shortcuts would stop.
TEST_F(Keyboard, CtrlClickOnTheWidthSliderOpensNoNumberEntry) {
  set_image(rig.app(), RgbaBuffer(300, 200), rig.ctx());
  rig.settle();
  const auto at = rig.locate("editor-tools", [](ImGuiWindow* w) { return w->GetID("##width"); });
  ASSERT_TRUE(at);
  rig.frame({move(*at), input::PointerButtonEvent{*at, PointerButton::Primary, true, CTRL}});
  rig.frame({input::PointerButtonEvent{*at, PointerButton::Primary, false, CTRL}});
  rig.settle();
  EXPECT_FALSE(rig.host().widget_has_keyboard_focus());
  EXPECT_EQ(GImGui->ActiveId, 0u);
  EXPECT_GE(rig.app().width, 2u);
  EXPECT_LE(rig.app().width, 16u);
}

TEST_F(Keyboard, OverlayToolAreaAndEnterKeepsItsMeaning) {
  rig.app().pending_capture = PendingCapture{RgbaBuffer(1180, 800), ServiceCommand::Area};
  rig.settle();
  ASSERT_TRUE(rig.app().overlay_active);
  rig.drag({100, 100}, {500, 400});
  ASSERT_TRUE(rig.app().selection.rect);
  rig.settle();

  ASSERT_TRUE(tab_to(tool("selection-tools", Tool::Hide)));
  EXPECT_TRUE(outlined("selection-tools", tool("selection-tools", Tool::Hide)));
  tap(Key::Space);
  EXPECT_EQ(rig.app().overlay_tool, std::uint8_t(Tool::Hide));
  // Tab reaches the width slider without opening it for typing, and the selection stays.
  const ImGuiID slider = window("selection-tools")->GetID("##width");
  ASSERT_TRUE(tab_to(slider));
  EXPECT_EQ(GImGui->ActiveId, 0u);
  EXPECT_FALSE(rig.host().widget_has_keyboard_focus());
  EXPECT_EQ(*rig.app().selection.rect, (OverlayRect{100, 100, 500, 400}));

  // With the focus on the header's cancel button, Enter still opens the selection in the editor.
  const ImGuiID cancel = label_id_under(window("capture-brand"), int(ToolbarIcon::Cancel), "Çekimi iptal et · Esc");
  ASSERT_TRUE(tab_to(cancel));
  tap(Key::Enter);
  EXPECT_FALSE(rig.app().overlay_active);
  EXPECT_FALSE(rig.app().quitting);
  ASSERT_TRUE(rig.app().image);
  EXPECT_EQ(rig.app().image->width, 400u);
}

// An open list's keyboard highlight starts on the current value: Enter keeps it, and the arrows move from
// it (Up from the first entry would wrap to the last).
TEST_F(Keyboard, ListsOpenedFromTheKeyboardStartOnTheirValue) {
  const ImGuiID delay = label_id(window("central"), "##capture-delay");
  rig.app().delay = 10;
  rig.settle();
  ASSERT_TRUE(tab_to(delay));
  tap(Key::Enter);
  ASSERT_TRUE(find_window("##Combo_00") && find_window("##Combo_00")->Active);
  tap(Key::Enter);
  EXPECT_EQ(rig.app().delay, 10u);
  EXPECT_FALSE(find_window("##Combo_00")->Active);
  rig.app().delay = 3;
  rig.settle();
  ASSERT_EQ(GImGui->NavId, delay);
  tap(Key::Enter);
  tap(Key::Up);
  tap(Key::Enter);
  EXPECT_EQ(rig.app().delay, 0u);

  // The capture-key list in the settings window is the same combo.
  rig.app().settings_open = true;
  rig.settle();
  const ImGuiID keys = label_id(window("settings-scroll"), "Alan kısayolu");
  rig.app().capture_key = CaptureKey::F8;
  rig.settle();
  ASSERT_TRUE(tab_to(keys));
  tap(Key::Enter);
  tap(Key::Enter);
  EXPECT_EQ(rig.app().capture_key, CaptureKey::F8);
  rig.app().capture_key = CaptureKey::CtrlShift2;
  rig.settle();
  ASSERT_EQ(GImGui->NavId, keys);
  tap(Key::Enter);
  tap(Key::Up);
  tap(Key::Enter);
  EXPECT_EQ(rig.app().capture_key, CaptureKey::PrintScreen);
}

// Tab in a text field being edited ends the editing as Enter does, keeping the text (also what was
// typed in the same frame), and moves the focus on; the keys then reach the shortcuts again.
TEST(KeyboardTextField, TabLeavesTheAnnotationTextField) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> show;
    const char* area;
    const char* field;
    const char* before_field;  // the stop that Shift+Tab goes back to, where it is known
  };
  const Case cases[] = {
      {"editor",
       [](Rig& r) {
         set_image(r.app(), RgbaBuffer(300, 200), r.ctx());
         r.app().editor_tool = Tool::Text;
       },
       "editor-tools", "##editor-text", "##width"},  // undo and redo are disabled: no stops
      {"overlay",
       [](Rig& r) {
         r.app().pending_capture = PendingCapture{RgbaBuffer(1180, 800), ServiceCommand::Area};
         r.settle();
         r.drag({100, 100}, {500, 400});
         r.app().overlay_tool = std::uint8_t(Tool::Text);
       },
       "selection-tools", "##overlay-text", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    c.show(r);
    r.settle();
    const auto at = r.locate(c.area, [&](ImGuiWindow* w) { return w->GetID(c.field); });
    ASSERT_TRUE(at);
    // The click sets the caret after the text already there.
    const std::string before = r.app().annotation_text;
    r.click(*at);
    r.frame({input::Text{"ab"}});
    ASSERT_TRUE(r.host().widget_has_keyboard_focus());
    r.frame({input::Text{"c"}, key(Key::Tab, true)});
    r.frame({key(Key::Tab, false)});
    r.settle();
    EXPECT_FALSE(r.host().widget_has_keyboard_focus());
    EXPECT_EQ(r.app().annotation_text, before + "abc");
    const ImGuiID field = find_window(c.area)->GetID(c.field);
    EXPECT_NE(GImGui->NavId, field);
    EXPECT_NE(GImGui->NavId, 0u);
    EXPECT_FALSE(GImGui->NavDisableHighlight);  // the focus shows where it went
    // Typing goes nowhere now.
    r.frame({input::Text{"x"}});
    r.settle();
    EXPECT_EQ(r.app().annotation_text, before + "abc");

    // Shift+Tab goes back from the field's place.
    if (!c.before_field) continue;
    r.click(*at);
    ASSERT_TRUE(r.host().widget_has_keyboard_focus());
    r.frame({key(Key::Tab, true, SHIFT)});
    r.frame({key(Key::Tab, false, SHIFT)});
    r.settle();
    EXPECT_FALSE(r.host().widget_has_keyboard_focus());
    EXPECT_EQ(GImGui->NavId, find_window(c.area)->GetID(c.before_field));
  }
}

// The tooltip of a button the keyboard focused stands clear of its focus outline, at 96 and 144 DPI.
TEST(KeyboardTooltip, StandsClearOfTheFocusOutline) {
  for (float ppp : {1.0f, 1.5f}) {
    SCOPED_TRACE(ppp);
    RigSetup setup;
    setup.pixels_per_point = ppp;
    Rig r(setup);
    r.frame({key(Key::Tab, true)});
    r.frame({key(Key::Tab, false)});
    r.settle();
    const ImGuiContext& g = *GImGui;
    ASSERT_NE(g.NavWindow, nullptr);
    ASSERT_EQ(g.NavId, label_id_under(find_window("brand-header"), int(ToolbarIcon::Gear), "Ayarlar"));
    const ImRect button = ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[0]);
    const ImGuiWindow* tip = nullptr;
    for (const ImGuiWindow* w : g.Windows)
      if ((w->Flags & ImGuiWindowFlags_Tooltip) && w->Active && !w->Hidden) tip = w;
    ASSERT_NE(tip, nullptr);
    EXPECT_GE(tip->Pos.y, button.Max.y);
    EXPECT_LE(tip->Pos.y + tip->Size.y, ImGui::GetIO().DisplaySize.y);
    EXPECT_GE(tip->Pos.x, 0.0f);
    EXPECT_LE(tip->Pos.x + tip->Size.x, ImGui::GetIO().DisplaySize.x);
  }
}

}  // namespace
