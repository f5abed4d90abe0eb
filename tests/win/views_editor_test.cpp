// The editor view in the worker's own frame code: the tool row, the canvas's crop and stamps, undo
// through the keyboard, and the header and status bar around a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "app/capture_flow.hpp"
#include "ui/brand_header_win.hpp"
#include "ui/status_bar_win.hpp"
#include "ui/toolbar_icons.hpp"
#include "ui/view_layout.hpp"
#include "views_rig.hpp"

namespace {

using namespace views_rig;

constexpr const char* TOOLS = "editor-tools";

struct Editor : testing::Test {
  Editor() {
    set_image(rig.app(), gradient_picture(400, 300), rig.ctx());
    rig.frame();
    rig.frame();
  }
  std::optional<PointF> tool_button(Tool tool) {
    return rig.locate(TOOLS, [&](ImGuiWindow* w) { return label_id_under(w, int(tool) + 1, tool_label(tool)); });
  }
  void choose(Tool tool) {
    const auto at = tool_button(tool);
    ASSERT_TRUE(at) << tool_label(tool);
    rig.click(*at);
  }
  // The picture's top-left corner on screen: where the central panel's content starts.
  PointF canvas_origin() {
    rig.frame();
    ImGuiWindow* central = find_window("central");
    return {central->DC.CursorStartPos.x, central->DC.CursorStartPos.y};
  }
  Rig rig;
};

TEST_F(Editor, ToolRowHoldsAllTenToolsAndAClickChoosesOne) {
  EXPECT_EQ(rig.app().editor_tool, Tool::Arrow);
  for (Tool tool : {Tool::Pen, Tool::Line, Tool::Arrow, Tool::Rectangle, Tool::Ellipse, Tool::Highlight, Tool::Hide,
                    Tool::Text, Tool::Number, Tool::Crop}) {
    choose(tool);
    EXPECT_EQ(rig.app().editor_tool, tool) << tool_label(tool);
  }
}

TEST_F(Editor, CropDragCutsThePictureAndCtrlZBringsItBack) {
  choose(Tool::Crop);
  const PointF m = canvas_origin();
  // 400 x 300 fits the panel at one pixel per point. The drag is recognised 7 points on from the press,
  // but it starts where the button went down.
  rig.frame({move({m.x + 50, m.y + 40}), button({m.x + 50, m.y + 40}, true)});
  rig.frame({move({m.x + 50, m.y + 47})});
  EXPECT_TRUE(rig.app().drag.active);
  rig.frame({move({m.x + 150, m.y + 120})});
  rig.frame({move({m.x + 250, m.y + 197})});
  EXPECT_EQ(rig.app().image->width, 400u);  // the frame only shows
  rig.frame({button({m.x + 250, m.y + 197}, false)});
  ASSERT_TRUE(rig.app().image);
  EXPECT_EQ(rig.app().image->width, 200u);
  EXPECT_EQ(rig.app().image->height, 157u);
  EXPECT_EQ(rig.app().image->at(0, 0)[0], 50);
  EXPECT_EQ(rig.app().image->at(0, 0)[1], 40);
  EXPECT_EQ(rig.app().status_text, READY_TEXT);
  EXPECT_TRUE(contains(rig.view_text([](EditorApp& a, GuiHost& h) { status_bar(a, h); }, 1180), "200 × 157 px"));

  Modifiers ctrl;
  ctrl.ctrl = ctrl.command = true;
  rig.frame({key(Key::Control, true, ctrl), key(Key::Z, true, ctrl), key(Key::Z, false, ctrl),
             key(Key::Control, false)});
  EXPECT_EQ(*rig.app().image, gradient_picture(400, 300));
  EXPECT_TRUE(contains(rig.view_text([](EditorApp& a, GuiHost& h) { status_bar(a, h); }, 1180), "400 × 300 px"));
}

TEST_F(Editor, UndoAndRedoButtonsAreDisabledWithAnEmptyHistory) {
  auto undo_id = [](ImGuiWindow* w) { return label_id_under(w, int(ToolbarIcon::Undo), "Geri al · Ctrl+Z"); };
  auto redo_id = [](ImGuiWindow* w) { return label_id_under(w, int(ToolbarIcon::Redo), "Yinele · Ctrl+Y"); };
  const auto undo_at = rig.locate(TOOLS, undo_id);
  const auto redo_at = rig.locate(TOOLS, redo_id);
  ASSERT_TRUE(undo_at);
  ASSERT_TRUE(redo_at);
  // The toolkit still reports a disabled item as hovered, and says that it is disabled.
  auto disabled = [&](PointF at, const std::function<ImGuiID(ImGuiWindow*)>& id_of) {
    rig.frame({move(at)});
    EXPECT_EQ(GImGui->HoveredId, id_of(find_window(TOOLS)));
    const bool off = GImGui->HoveredIdDisabled;
    rig.frame({move({-100, -100})});
    return off;
  };
  // (undo disabled, redo disabled)
  using State = std::pair<bool, bool>;
  auto state = [&] { return State{disabled(*undo_at, undo_id), disabled(*redo_at, redo_id)}; };

  EXPECT_EQ(state(), (State{true, true})) << "an empty history";
  rig.click(*undo_at);
  rig.click(*redo_at);
  EXPECT_EQ(*rig.app().image, gradient_picture(400, 300));

  choose(Tool::Rectangle);
  const PointF m = canvas_origin();
  rig.drag({m.x + 20, m.y + 20}, {m.x + 120, m.y + 90});
  const RgbaBuffer drawn = *rig.app().image;
  ASSERT_NE(drawn, gradient_picture(400, 300));
  EXPECT_EQ(state(), (State{false, true})) << "one step to undo";
  rig.click(*undo_at);
  EXPECT_EQ(*rig.app().image, gradient_picture(400, 300));
  EXPECT_EQ(state(), (State{true, false})) << "one step to redo";
  rig.click(*redo_at);
  EXPECT_EQ(*rig.app().image, drawn);
  EXPECT_EQ(state(), (State{false, true})) << "redone";
}

TEST_F(Editor, NumberClicksStampAndCount) {
  choose(Tool::Number);
  const PointF m = canvas_origin();
  rig.click({m.x + 100, m.y + 100});
  rig.click({m.x + 200, m.y + 100});
  EXPECT_EQ(rig.app().next_number, 3u);
  EXPECT_EQ(rig.app().undo_stack.size(), 2u);
  // A click outside the picture is no click on it.
  rig.click({m.x + 600, m.y + 100});
  EXPECT_EQ(rig.app().next_number, 3u);
}

TEST_F(Editor, HeaderOffersNewCaptureSaveAndCopyAndTheStatusBarTheSize) {
  const std::string header = rig.view_text([](EditorApp& a, GuiHost& h) { brand_header(a, h); }, 1180);
  for (const char* part : {"Tilmo", "Kesp", "Yeni çekim", "Kaydet", "Kopyala   Ctrl+C"})
    EXPECT_TRUE(contains(header, part)) << part;
  EXPECT_FALSE(contains(header, "Windows  ·  0.6.0"));
  const std::string status = rig.view_text([](EditorApp& a, GuiHost& h) { status_bar(a, h); }, 1180);
  EXPECT_TRUE(contains(status, READY_TEXT));
  EXPECT_TRUE(contains(status, "400 × 300 px"));
  EXPECT_TRUE(contains(status, web_site_domain()));
}

TEST_F(Editor, GearTogglesTheSettingsWindow) {
  auto gear = [&] {
    return rig.locate("brand-header", [](ImGuiWindow* w) { return label_id_under(w, int(ToolbarIcon::Gear), "Ayarlar"); });
  };
  const auto at = gear();
  ASSERT_TRUE(at);
  rig.click(*at);
  EXPECT_TRUE(rig.app().settings_open);
  rig.click(*at);
  EXPECT_FALSE(rig.app().settings_open);
}

}  // namespace


namespace {

using namespace views_rig;

// Where the picture's texture was drawn in the central panel in the last frame, in points.
std::optional<ImRect> picture_quad(ImTextureID texture) {
  const ImDrawData* data = ImGui::GetDrawData();
  std::optional<ImRect> r;
  for (int l = 0; data && l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    if (!drawn_by(list, "central")) continue;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.TextureId != texture) continue;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        const ImVec2 p = list->VtxBuffer[list->IdxBuffer[int(cmd.IdxOffset + i)] + int(cmd.VtxOffset)].pos;
        if (!r) r = ImRect(p, p);
        r->Add(p);
      }
    }
  }
  return r;
}

// A small picture opened on a scaled display shows one screen pixel per picture pixel, as one reached
// through the overlay does.
TEST(EditorScaled, ASmallPictureShowsPixelForPixelAtEveryScale) {
  for (const float ppp : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}) {
    RigSetup setup;
    setup.width = 1180.0f / ppp * 1.5f;
    setup.height = 800.0f / ppp * 1.5f;
    setup.pixels_per_point = ppp;
    Rig rig(setup);
    set_image(rig.app(), gradient_picture(200, 120), rig.ctx());
    rig.frame();
    rig.frame();
    const std::optional<ImRect> quad = picture_quad(reinterpret_cast<ImTextureID>(rig.app().image_texture->id()));
    ASSERT_TRUE(quad) << ppp;
    EXPECT_NEAR(quad->GetWidth() * ppp, 200.0f, 0.01f) << ppp;
    EXPECT_NEAR(quad->GetHeight() * ppp, 120.0f, 0.01f) << ppp;
  }
}

}  // namespace
