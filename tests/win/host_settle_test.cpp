// The frame rule after input, on the headless runner: after each action and with no further input, the
// last frame drawn already shows the action's result, and one more input-free repaint draws exactly the
// same. Also: an idle runner draws nothing once settled, and a frame that never settles stops at the
// rule's bound.
#include <gtest/gtest.h>

#include <cstring>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/capture_flow.hpp"
#include "app/picture_actions.hpp"
#include "app/picture_files.hpp"
#include "capture/overlay_tools_win.hpp"
#include "ui/toolbar_icons.hpp"
#include "ui/view_layout.hpp"
#include "ui/widgets_win.hpp"
#include "views_rig.hpp"

namespace {

using namespace views_rig;

constexpr const char* TOOLS = "editor-tools";
constexpr const char* SETTINGS = "Tilmo Kesp ayarları";
constexpr const char* SCROLL = "settings-scroll";
constexpr const char* OVERLAY_TOOLS = "selection-tools";
constexpr const char* LIST = "##Combo_00";
const Modifiers CTRL{false, true, false, true};

// A copy of the last frame's draw data, compared field by field (independent of the host's fingerprint).
struct DrawnList {
  std::string owner;
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  std::vector<ImDrawCmd> commands;
};
struct DrawnFrame {
  ImVec2 display_pos, display_size;
  std::vector<DrawnList> lists;
};

DrawnFrame drawn_frame() {
  DrawnFrame f;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return f;
  f.display_pos = data->DisplayPos;
  f.display_size = data->DisplaySize;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList& list = *data->CmdLists[l];
    f.lists.push_back({list._OwnerName ? list._OwnerName : "",
                       {list.VtxBuffer.begin(), list.VtxBuffer.end()},
                       {list.IdxBuffer.begin(), list.IdxBuffer.end()},
                       {list.CmdBuffer.begin(), list.CmdBuffer.end()}});
  }
  return f;
}

bool same_vec(ImVec2 a, ImVec2 b) { return a.x == b.x && a.y == b.y; }

// Where two frames first differ; empty when they are the same.
std::string difference(const DrawnFrame& a, const DrawnFrame& b) {
  if (!same_vec(a.display_pos, b.display_pos) || !same_vec(a.display_size, b.display_size)) return "display";
  if (a.lists.size() != b.lists.size())
    return "lists " + std::to_string(a.lists.size()) + " / " + std::to_string(b.lists.size());
  for (std::size_t l = 0; l < a.lists.size(); ++l) {
    const DrawnList &x = a.lists[l], &y = b.lists[l];
    const std::string where = "list " + x.owner + " / " + y.owner;
    if (x.owner != y.owner) return where;
    if (x.vertices.size() != y.vertices.size() ||
        std::memcmp(x.vertices.data(), y.vertices.data(), x.vertices.size() * sizeof(ImDrawVert)) != 0)
      return where + ": vertices";
    if (x.indices != y.indices) return where + ": indices";
    if (x.commands.size() != y.commands.size()) return where + ": commands";
    for (std::size_t c = 0; c < x.commands.size(); ++c) {
      const ImDrawCmd &p = x.commands[c], &q = y.commands[c];
      if (std::memcmp(&p.ClipRect, &q.ClipRect, sizeof p.ClipRect) != 0 || p.TextureId != q.TextureId ||
          p.VtxOffset != q.VtxOffset || p.IdxOffset != q.IdxOffset || p.ElemCount != q.ElemCount)
        return where + ": command " + std::to_string(c);
    }
  }
  return {};
}

// Whether any draw list of the last frame belongs to the window `name` (or a child of it).
bool drawn(std::string_view name) {
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l)
    if (drawn_by(data->CmdLists[l], name) && data->CmdLists[l]->VtxBuffer.Size > 0) return true;
  return false;
}

ImRect box_at(PointF centre, float half) { return {centre.x - half, centre.y - half, centre.x + half, centre.y + half}; }
// An icon button's square around its middle, with the fill's soft edge.
ImRect button_box(PointF centre) { return box_at(centre, theme::icon_button_side / 2 + 1); }

// One action's world: a rig on the fake desktop (where a dialog would block) or on the worker's own.
struct Scene {
  explicit Scene(bool fake, float width, float height, const std::function<void(FakeDesktop&)>& prepare_desktop,
                 const std::function<void(const std::filesystem::path&)>& prepare_folder)
      : rig(RigSetup{width, height, prepare_folder,
                     fake ? std::function<std::unique_ptr<EditorDesktop>(GuiHost&)>([this, prepare_desktop](GuiHost& host) {
                       auto desktop = std::make_unique<ThemedFakeDesktop>(log, host);
                       if (prepare_desktop) prepare_desktop(*desktop);
                       return std::unique_ptr<EditorDesktop>(std::move(desktop));
                     })
                          : nullptr,
                     false, std::nullopt}) {}

  std::optional<PointF> editor_tool(Tool tool) {
    return rig.locate(TOOLS, [&](ImGuiWindow* w) { return label_id_under(w, int(tool) + 1, tool_label(tool)); });
  }
  std::optional<PointF> overlay_tool(ToolbarIcon icon, std::string_view tooltip) {
    return rig.locate(OVERLAY_TOOLS, [&](ImGuiWindow* w) { return label_id_under(w, int(icon), tooltip); });
  }
  std::optional<PointF> swatch(int index) {
    return rig.locate(OVERLAY_TOOLS, [&](ImGuiWindow* w) { return label_id_under(w, index, "swatch"); });
  }
  void with_picture(std::uint32_t w, std::uint32_t h) {
    set_image(rig.app(), gradient_picture(w, h), rig.ctx());
    rig.frame();
    rig.still();
  }
  void open_overlay() {
    rig.app().pending_capture = PendingCapture{gradient_picture(960, 600), ServiceCommand::Area};
    rig.frame();
    rig.still();
  }
  // Press, move and release with no frame after the release.
  void drag(PointF from, PointF to) {
    rig.frame({move(from), button(from, true)});
    for (int i = 1; i <= 4; ++i)
      rig.frame({move({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4})});
    rig.frame({button(to, false)});
  }
  void click(const std::optional<PointF>& at) {
    ASSERT_TRUE(at);
    rig.click(*at);
  }
  bool tool_highlighted(PointF at) { return drew_colour_in(TOOLS, im_color(theme::icon_selected_fill), button_box(at)); }

  std::shared_ptr<DesktopLog> log = std::make_shared<DesktopLog>();
  Rig rig;
  // What the set-up learned for the action and its check.
  std::optional<PointF> at, before_at;
  float before = 0;
};

struct Action {
  const char* name;
  bool fake = false;  // on the recording fake desktop
  float width = 1180, height = 800;
  std::function<void(FakeDesktop&)> prepare_desktop;
  std::function<void(const std::filesystem::path&)> prepare_folder;
  std::function<void(Scene&)> set_up;  // to where the action starts
  std::function<void(Scene&)> act;     // the action's input
  std::function<void(Scene&)> shows;   // checks on the last frame drawn
};

const std::filesystem::path CHOSEN = L"C:\\Resimler\\açık.png";

void write_captures(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "Captures");
  const auto png = encode_for_save(gradient_picture(30, 20), SaveFormat::Png);
  write_bytes(folder / "Captures" / "Tilmo-1000.png", std::string(png->begin(), png->end()));
}

// The editor as it shows a picture: its tool row drawn and the picture's size (as drawn, without
// blanks) in the status bar.
void shows_editor_with(Scene& s, const std::string& size) {
  EXPECT_TRUE(drawn(TOOLS));
  EXPECT_TRUE(contains(drawn_text("status-bar"), size)) << drawn_text("status-bar");
  EXPECT_FALSE(s.rig.app().overlay_active);
}

const Action ACTIONS[] = {
    {"a file chosen through Dosya aç", true, 1180, 800,
     [](FakeDesktop& d) {
       d.open_choice = CHOSEN;
       d.files.push_back({CHOSEN, *encode_for_save(gradient_picture(40, 30), SaveFormat::Png)});
     },
     {}, [](Scene& s) { s.at = s.rig.locate_label("central", "Dosya aç"); },
     [](Scene& s) { s.click(s.at); },
     [](Scene& s) {
       ASSERT_TRUE(s.rig.app().image);
       shows_editor_with(s, "40×30px");
     }},
    {"a save with Ctrl+S from the overlay", true, 960, 600, [](FakeDesktop& d) { d.save_choice = CHOSEN; }, {},
     [](Scene& s) {
       s.open_overlay();
       s.drag({100, 100}, {300, 250});
       s.rig.still();
     },
     // Only the press: its frame ends before any view, and the editor must follow with no further input.
     [](Scene& s) { s.rig.frame({key(Key::Control, true, CTRL), key(Key::S, true, CTRL)}); },
     [](Scene& s) {
       ASSERT_EQ(s.log->writes.size(), 1u);
       EXPECT_TRUE(drawn("brand-header"));
       EXPECT_TRUE(contains(drawn_text("status-bar"), "Kaydedildi:")) << drawn_text("status-bar");
       shows_editor_with(s, "200×150px");
     }},
    {"Metin chosen", false, 1180, 800, {}, {},
     [](Scene& s) {
       s.with_picture(400, 300);
       s.before_at = s.editor_tool(Tool::Arrow);
       s.at = s.editor_tool(Tool::Text);
     },
     [](Scene& s) { s.click(s.at); },
     [](Scene& s) {
       ASSERT_TRUE(s.at && s.before_at);
       EXPECT_EQ(s.rig.app().editor_tool, Tool::Text);
       EXPECT_TRUE(s.tool_highlighted(*s.at));
       EXPECT_FALSE(s.tool_highlighted(*s.before_at));
       EXPECT_TRUE(contains(drawn_text(TOOLS), s.rig.app().annotation_text)) << drawn_text(TOOLS);  // the text field
       shows_editor_with(s, "400×300px");
     }},
    {"Metin left for a tool to its right", false, 1180, 800, {}, {},
     [](Scene& s) {
       s.with_picture(400, 300);
       s.rig.frame();
       ASSERT_TRUE(find_window(TOOLS));
       s.before = find_window(TOOLS)->Size.y;
       s.before_at = s.editor_tool(Tool::Text);
       s.click(s.before_at);
       s.rig.still();
       s.at = s.editor_tool(Tool::Number);
     },
     [](Scene& s) { s.click(s.at); },
     [](Scene& s) {
       ASSERT_TRUE(s.at && s.before_at);
       EXPECT_EQ(s.rig.app().editor_tool, Tool::Number);
       EXPECT_TRUE(s.tool_highlighted(*s.at));
       EXPECT_FALSE(s.tool_highlighted(*s.before_at));
       ASSERT_TRUE(find_window(TOOLS));
       EXPECT_EQ(find_window(TOOLS)->Size.y, s.before);  // no empty row where the text field was
       EXPECT_FALSE(contains(drawn_text(TOOLS), s.rig.app().annotation_text));
       shows_editor_with(s, "400×300px");
     }},
    {"a crop released", false, 1180, 800, {}, {},
     [](Scene& s) {
       s.with_picture(400, 300);
       s.click(s.editor_tool(Tool::Crop));
       s.rig.still();
       ImGuiWindow* central = find_window("central");
       ASSERT_TRUE(central);
       s.at = PointF{central->DC.CursorStartPos.x, central->DC.CursorStartPos.y};
     },
     [](Scene& s) {
       // The crop starts where the button went down, though the toolkit sees the drag 7 points on.
       const PointF m = *s.at;
       s.rig.frame({move({m.x + 50, m.y + 40}), button({m.x + 50, m.y + 40}, true)});
       s.rig.frame({move({m.x + 50, m.y + 47})});
       s.rig.frame({move({m.x + 150, m.y + 120})});
       s.rig.frame({move({m.x + 250, m.y + 197})});
       s.rig.frame({button({m.x + 250, m.y + 197}, false)});
     },
     [](Scene& s) {
       ASSERT_TRUE(s.rig.app().image);
       ASSERT_EQ(s.rig.app().image->width, 200u);
       shows_editor_with(s, "200×157px");
     }},
    {"the settings window closed", false, 1180, 800, {}, {},
     [](Scene& s) {
       s.with_picture(400, 300);
       s.rig.app().settings_open = true;
       s.rig.frame();
       s.rig.still();
       ImGuiWindow* settings = find_window(SETTINGS);
       ASSERT_TRUE(settings);
       const ImGuiStyle& style = ImGui::GetStyle();
       const ImRect title = settings->TitleBarRect();
       const float font = ImGui::GetCurrentContext()->FontSize;
       s.at = PointF{title.Max.x - style.FramePadding.x - font / 2, title.Min.y + style.FramePadding.y + font / 2};
     },
     [](Scene& s) { s.click(s.at); },
     [](Scene& s) {
       EXPECT_FALSE(s.rig.app().settings_open);
       EXPECT_FALSE(drawn(SETTINGS));
       shows_editor_with(s, "400×300px");
     }},
    {"a saved picture chosen in the settings", false, 1180, 800, {}, write_captures,
     [](Scene& s) {
       s.rig.app().settings_open = true;
       s.rig.frame();
       s.rig.still();
       s.rig.scroll_settings(-30);
       s.click(s.rig.locate_label(SCROLL, "Terminal için kaydedilen görüntüler"));
       s.rig.scroll_settings(-30);
       s.at = s.rig.locate(SCROLL, [](ImGuiWindow* w) { return label_id_under(w, 0, "Tilmo-1000.png"); });
     },
     [](Scene& s) { s.click(s.at); },
     [](Scene& s) {
       EXPECT_FALSE(s.rig.app().settings_open);
       EXPECT_FALSE(drawn(SETTINGS));
       shows_editor_with(s, "30×20px");
     }},
    {"the capture key's combo box clicked", false, 1180, 800, {}, {},
     [](Scene& s) {
       s.rig.app().settings_open = true;
       s.rig.frame();
       s.rig.still();
       s.at = s.rig.locate_label(SCROLL, "Alan kısayolu");
     },
     [](Scene& s) { s.click(s.at); },
     [](Scene& s) {
       EXPECT_TRUE(drawn(LIST));
       EXPECT_TRUE(contains(drawn_text(LIST), "Ctrl+Shift+2")) << drawn_text(LIST);
     }},
    {"the delay's combo box clicked", false, 1180, 800, {}, {},
     [](Scene& s) { s.at = s.rig.locate_label("central", "##capture-delay"); },
     [](Scene& s) { s.click(s.at); },
     [](Scene& s) {
       EXPECT_TRUE(drawn(LIST));
       EXPECT_TRUE(contains(drawn_text(LIST), "10saniye")) << drawn_text(LIST);
     }},
    {"an overlay tool to the right of the current one clicked", true, 960, 600, {}, {},
     [](Scene& s) {
       s.open_overlay();
       s.drag({100, 100}, {700, 400});
       s.rig.still();
       s.before_at = s.overlay_tool(ToolbarIcon::MoveResize, "Alanı taşı / boyutlandır");
       s.at = s.overlay_tool(ToolbarIcon(int(Tool::Rectangle) + 1), tool_label(Tool::Rectangle));
     },
     [](Scene& s) { s.click(s.at); },
     [](Scene& s) {
       ASSERT_TRUE(s.at && s.before_at);
       EXPECT_EQ(s.rig.app().overlay_tool, std::uint8_t(Tool::Rectangle));
       const ImU32 chosen = im_color(theme::icon_selected_fill);
       EXPECT_TRUE(drew_colour_in(OVERLAY_TOOLS, chosen, button_box(*s.at)));
       EXPECT_FALSE(drew_colour_in(OVERLAY_TOOLS, chosen, button_box(*s.before_at)));
     }},
    {"an overlay colour clicked", true, 960, 600, {}, {},
     [](Scene& s) {
       s.open_overlay();
       s.drag({100, 100}, {700, 400});
       s.rig.still();
       s.before_at = s.swatch(0);
       s.click(s.before_at);
       s.rig.still();
       s.at = s.swatch(3);
     },
     [](Scene& s) { s.click(s.at); },
     [](Scene& s) {
       ASSERT_TRUE(s.at && s.before_at);
       const ImU32 ring = im_color(theme::text);
       EXPECT_TRUE(drew_colour_in(OVERLAY_TOOLS, ring, box_at(*s.at, 11)));
       EXPECT_FALSE(drew_colour_in(OVERLAY_TOOLS, ring, box_at(*s.before_at, 11)));
     }},
    {"an overlay drag that leaves no selection", true, 960, 600, {}, {},
     [](Scene& s) {
       s.open_overlay();
       ASSERT_TRUE(find_window("capture-brand"));
       s.before = find_window("capture-brand")->Size.x;
     },
     // Wide enough to be shown while it is dragged, too thin to be kept at the end: the selection goes on
     // release, and the header (which fits itself to its text a frame later) narrows again.
     [](Scene& s) {
       s.rig.frame({move({100, 100}), button({100, 100}, true)});
       for (int i = 1; i <= 4; ++i) s.rig.frame({move({100.0f + 75 * i, 100.0f + 50 * i})});
       s.rig.frame({move({400, 101})});
       ASSERT_TRUE(s.rig.app().selection.rect);
       s.rig.frame({button({400, 101}, false)});
     },
     [](Scene& s) {
       EXPECT_FALSE(s.rig.app().selection.rect);
       EXPECT_EQ(drawn_text("capture-brand"), "TilmoKespEkrangörüntüsü");
       ASSERT_TRUE(find_window("capture-brand"));
       EXPECT_EQ(find_window("capture-brand")->Size.x, s.before);  // the dark frame as narrow as before
     }},
};

// One test per action, so that each reports on its own.
class FrameRuleAction : public testing::TestWithParam<std::size_t> {};

TEST_P(FrameRuleAction, ShowsItsResultWithoutFurtherInput) {
  const Action& a = ACTIONS[GetParam()];
  Scene scene(a.fake, a.width, a.height, a.prepare_desktop, a.prepare_folder);
  a.set_up(scene);
  if (HasFatalFailure()) return;
  // The pointer comes to rest where the action happens (a hover's fade has ended), as a user's does.
  scene.rig.frame({move(scene.at.value_or(PointF{-100, -100}))});
  scene.rig.still();
  a.act(scene);
  scene.rig.still();
  // The rule's own frames in a row at the end: two agreed before its bound (a repaint that a hover's fade
  // asks for is no frame of the rule).
  EXPECT_LT(scene.rig.rule_frames_in_a_row(), FrameSettle::MAX_SETTLE_FRAMES);
  const DrawnFrame last = drawn_frame();
  a.shows(scene);
  scene.rig.frame();  // one more repaint, with no input
  EXPECT_EQ(difference(last, drawn_frame()), "");
}

std::string action_test_name(const testing::TestParamInfo<std::size_t>& info) {
  std::string name;
  for (const char c : std::string_view(ACTIONS[info.param].name))
    name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
  return std::to_string(info.param) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(FrameRule, FrameRuleAction, testing::Range<std::size_t>(0, std::size(ACTIONS)),
                         action_test_name);

// Enter on the overlay ends its frame before any view, with a selection (the editor follows) and without
// one: that frame is not presented, so the screen goes from the overlay straight to the next view.
TEST(FrameRule, EnterOnTheOverlayPresentsNoFrameWithoutAView) {
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "with a selection" : "without a selection");
    Scene scene(true, 960, 600, {}, {});
    scene.open_overlay();
    if (selected) {
      scene.drag({100, 100}, {300, 250});
      scene.rig.still();
    }
    const std::uint64_t presented = scene.rig.host().presented_frames();
    scene.rig.frame({key(Key::Enter, true)});
    EXPECT_FALSE(scene.rig.host().frame_has_view());
    EXPECT_EQ(scene.rig.host().presented_frames(), presented);
    EXPECT_EQ(scene.rig.app().overlay_active, !selected);
    scene.rig.frame({key(Key::Enter, false)});
    scene.rig.still();
    EXPECT_TRUE(scene.rig.host().frame_has_view());
    EXPECT_GT(scene.rig.host().presented_frames(), presented);
  }
}

// A frame that draws the frame's number.
void counting_body(GuiHost& host) {
  ImGui::SetNextWindowPos({0, 0});
  ImGui::Begin("count", nullptr, ImGuiWindowFlags_NoDecoration);
  ImGui::Text("%llu", static_cast<unsigned long long>(host.frame_number()));
  ImGui::End();
}

// A button that shows its click as a new line in the frame after it, as a click's result shows.
struct LateLine {
  bool clicked = false;
  void operator()(GuiHost&) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::Begin("late", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    if (clicked) ImGui::TextUnformatted("clicked");
    if (ImGui::Button("press")) clicked = true;
    ImGui::End();
  }
};

TEST(FrameRule, RunnerSettlesAfterInputAndThenDrawsNothing) {
  HeadlessRunner runner;
  LateLine app;
  const auto body = [&](GuiHost& h) { app(h); };
  runner.run_frame({}, body);
  EXPECT_GE(runner.settle(body), 1);  // the first frame lays the window out
  ImGuiWindow* w = ImGui::FindWindowByName("late");
  ASSERT_TRUE(w);
  const PointF at{w->Pos.x + w->Size.x / 2, w->Pos.y + w->Size.y / 2};
  runner.run_frame({move(at), button(at, true), button(at, false)}, body);
  EXPECT_TRUE(runner.has_pending_input());
  const std::uint64_t frame = runner.host().frame_number();
  EXPECT_GE(runner.settle(body), 1);
  EXPECT_GT(runner.host().frame_number(), frame + 1);  // the release's frame, then input-free ones
  ASSERT_TRUE(app.clicked);
  EXPECT_TRUE(contains(drawn_text("late"), "clicked"));

  // Settled because two frames agreed, inside the bound: the last one drew nothing new, so it did not
  // reach the screen, and one more frame draws exactly what it drew.
  EXPECT_LT(runner.rule_frames_in_a_row(), FrameSettle::MAX_SETTLE_FRAMES);
  const DrawnFrame last = drawn_frame();
  runner.run_frame({}, body);
  EXPECT_EQ(difference(last, drawn_frame()), "");
}

// Every frame that draws something new reaches the screen; a frame the rule adds that finds nothing new
// is neither rendered nor presented.
TEST(FrameRule, OnlyFramesThatDrawSomethingNewArePresented) {
  HeadlessRunner runner;
  LateLine app;
  const auto body = [&](GuiHost& h) { app(h); };
  runner.run_frame({}, body);
  runner.settle(body);
  ImGuiWindow* w = ImGui::FindWindowByName("late");
  ASSERT_TRUE(w);
  const PointF at{w->Pos.x + w->Size.x / 2, w->Pos.y + w->Size.y / 2};
  const std::uint64_t frame = runner.host().frame_number();
  const std::uint64_t presented = runner.presented_frames();
  runner.run_frame({move(at), button(at, true), button(at, false)}, body);
  runner.settle(body);
  ASSERT_TRUE(app.clicked);
  const std::uint64_t drawn = runner.host().frame_number() - frame;
  ASSERT_GE(drawn, 3u);  // the press, the release, the late line ...
  EXPECT_EQ(runner.presented_frames() - presented, drawn - 1);  // ... all but the one that agreed
  // A repaint that draws the same is presented: something other than the rule asked for it.
  runner.host().context().request_repaint();
  EXPECT_EQ(runner.settle(body), 1);
  EXPECT_EQ(runner.presented_frames() - presented, drawn);
}

// A texture replaced in place keeps its id, so the draw data of the frame that replaced it is the same
// as before: the frame is still presented, since it shows other pixels.
TEST(FrameRule, AFrameThatReplacedATexturesPixelsIsPresented) {
  HeadlessRunner runner;
  RgbaBuffer red(4, 4), blue(4, 4);
  for (std::uint32_t i = 0; i < 16; ++i) {
    red.pixels[i * 4] = 255;
    blue.pixels[i * 4 + 2] = 255;
    red.pixels[i * 4 + 3] = blue.pixels[i * 4 + 3] = 255;
  }
  TextureHandle picture = runner.host().load_texture(red);
  int frames = 0, upload_at = -1;
  bool dimmed = false;
  const auto body = [&](GuiHost&) {
    // The replacement comes in a frame only the rule asked for, as a result arriving while the window
    // settles would.
    if (++frames == upload_at) picture.set(blue);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::Begin("picture", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Image(picture.id(), {64, 64}, {0, 0}, {1, 1}, dimmed ? ImVec4(0.5f, 0.5f, 0.5f, 1) : ImVec4(1, 1, 1, 1));
    ImGui::End();
  };
  runner.run_frame({}, body);
  runner.settle(body);
  const int settled = frames;
  const std::uint64_t presented = runner.presented_frames();
  // A repaint whose frame changes the tint; the rule's frame after it draws the same but new pixels.
  dimmed = true;
  upload_at = settled + 2;
  runner.host().context().request_repaint();
  runner.settle(body);
  // The repaint's frame and the one that replaced the pixels reached the screen; the rule then drew one
  // more, which found the same and was not presented.
  EXPECT_EQ(frames - settled, 3);
  EXPECT_EQ(runner.presented_frames() - presented, 2u);
}

TEST(FrameRule, AFrameThatNeverSettlesStopsAtTheBound) {
  HeadlessRunner runner;
  runner.run_frame({}, counting_body);
  const std::uint64_t presented = runner.presented_frames();
  EXPECT_EQ(runner.settle(counting_body), FrameSettle::MAX_SETTLE_FRAMES);
  // Each drew something new, so each reached the screen.
  EXPECT_EQ(runner.presented_frames() - presented, std::uint64_t(FrameSettle::MAX_SETTLE_FRAMES));
  // A frame something asked for starts a new count: input, and a repaint, whose own frame is none of
  // the rule's.
  runner.run_frame({move({5, 5})}, counting_body);
  EXPECT_EQ(runner.settle(counting_body), FrameSettle::MAX_SETTLE_FRAMES);
  runner.host().context().request_repaint();
  EXPECT_EQ(runner.settle(counting_body), FrameSettle::MAX_SETTLE_FRAMES + 1);
}

// A caret's blink is a change that only time brings: frames asked for by something else (a delayed
// repaint) reach it, and then the rule adds exactly one frame, which finds the blink unchanged.
TEST(FrameRule, ATextFieldsCaretBlinkIsFollowedByOneFrame) {
  HeadlessRunner runner;
  std::string text = "Not";
  const auto body = [&](GuiHost&) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::Begin("field", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
    annotation_text_field("##text", text, "hint", 200);
    ImGui::End();
  };
  runner.run_frame({}, body);
  runner.settle(body);
  ImGuiWindow* w = ImGui::FindWindowByName("field");
  ASSERT_TRUE(w);
  const PointF at{w->Pos.x + 20, w->Pos.y + w->Size.y / 2};
  runner.run_frame({move(at), button(at, true), button(at, false)}, body);
  EXPECT_LT(runner.settle(body), FrameSettle::MAX_SETTLE_FRAMES);
  ASSERT_TRUE(runner.host().widget_has_keyboard_focus());
  // Asked-for frames of 1/60 s until the picture changes by itself: the caret's first blink (0.8 s).
  DrawnFrame before = drawn_frame();
  int asked = 0;
  for (; asked < 120; ++asked) {
    runner.run_frame({}, body);
    if (!difference(before, drawn_frame()).empty()) break;
    before = drawn_frame();
  }
  ASSERT_LT(asked, 120) << "the caret never blinked";
  EXPECT_GT(asked, 30);
  const DrawnFrame blink = drawn_frame();
  EXPECT_EQ(runner.settle(body), 1);
  EXPECT_EQ(difference(blink, drawn_frame()), "");
}

}  // namespace
