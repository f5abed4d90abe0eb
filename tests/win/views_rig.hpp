#pragma once
// The editor app as the worker builds it (its Win32 desktop, the real root view and views) on the
// headless runner, in a settings folder of its own and with the worker's command line. Each frame runs
// frame_logic, then root_view. A frame's texts are read back through the toolkit's text log, and an
// item is found on screen by moving the pointer until the toolkit reports it hovered. A rig can also be
// built on the recording fake desktop (where a click's action is seen when it reaches the desktop), or
// through the worker's app creator with a start-up capture.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "../unit/app_test_support.hpp"
#include "app/editor_app_win.hpp"
#include "app/frame_logic.hpp"
#include "host/headless_win.hpp"
#include "ui/root_view_win.hpp"
#include "ui/theme_win.hpp"

namespace views_rig {

inline InputEvent move(PointF p) { return input::PointerMoved{p}; }
inline InputEvent button(PointF p, bool pressed) {
  return input::PointerButtonEvent{p, PointerButton::Primary, pressed, {}};
}
inline InputEvent key(Key k, bool pressed, Modifiers m = {}) { return input::KeyEvent{k, pressed, false, m}; }

// The window whose name is `name` or, for a child window, ends in "/<name>_" and its id.
inline ImGuiWindow* find_window(std::string_view name) {
  for (ImGuiWindow* w : GImGui->Windows) {
    const std::string_view n = w->Name;
    if (n == name) return w;
    const std::string child = "/" + std::string(name) + "_";
    if (n.find(child) != std::string_view::npos) return w;
  }
  return nullptr;
}

// Ids as the widgets make them: from the label in the window, or under a pushed integer.
inline ImGuiID label_id(ImGuiWindow* w, std::string_view label) {
  return ImHashStr(label.data(), label.size(), w->ID);
}
inline ImGuiID label_id_under(ImGuiWindow* w, int pushed, std::string_view label) {
  return ImHashStr(label.data(), label.size(), ImHashData(&pushed, sizeof pushed, w->ID));
}

// How a rig builds its app.
struct RigSetup {
  float width = 1180.0f, height = 800.0f;
  std::function<void(const std::filesystem::path& settings_folder)> prepare;
  // The app's desktop; none: the worker's own.
  std::function<std::unique_ptr<EditorDesktop>(GuiHost&)> desktop;
  // Built by create_editor_app with `initial` (always on the worker's own desktop), and each frame
  // driven through the app object the creator returns.
  bool through_creator = false;
  std::optional<InitialCapture> initial;
  // The GUI scale, as the window of a display scaled to DPI / 96 has it.
  float pixels_per_point = 1.0f;
};

class Rig {
 public:
  explicit Rig(float width = 1180.0f, float height = 800.0f,
               const std::function<void(const std::filesystem::path& settings_folder)>& prepare = {})
      : Rig(RigSetup{width, height, prepare, {}, false, std::nullopt}) {}
  explicit Rig(RigSetup setup)
      : local_("LOCALAPPDATA", test_path_text(temp_.path())),
        args_({"TilmoKesp.exe", "--editor-worker"}),
        runner_(setup.width, setup.height, setup.pixels_per_point) {
    std::filesystem::create_directories(settings_folder());
    if (setup.prepare) setup.prepare(settings_folder());
    if (setup.through_creator) {
      worker_ = create_editor_app(runner_.host(), std::move(setup.initial));
      app_ = &static_cast<EditorWorkerApp&>(*worker_).app();
    } else {
      own_ = std::make_unique<EditorApp>(runner_.host().shared_context(),
                                         setup.desktop ? setup.desktop(runner_.host()) : make_win_desktop(runner_.host()));
      app_ = own_.get();
    }
    frame();
    frame();
  }
  ~Rig() {
    own_.reset();
    worker_.reset();
  }

  EditorApp& app() { return *app_; }
  GuiHost& host() { return runner_.host(); }
  const SharedGuiContext& ctx() { return runner_.host().shared_context(); }
  std::filesystem::path settings_folder() const { return temp_.path() / "Tilmo Kesp"; }
  std::filesystem::path settings_file() const { return settings_folder() / "settings.json"; }

  // One frame, at `now` for the autosave (the creator's app object reads the clock itself).
  void frame(std::vector<InputEvent> events = {},
             std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) {
    runner_.run_frame(std::move(events), body(now));
    while (runner_.has_pending_input()) frame({}, now);
  }
  // The pointer kept still after the last input: the frames the window draws by itself until two
  // successive ones draw the same (the host's frame rule). How many it drew.
  int still(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) {
    return runner_.settle(body(now));
  }
  // Of the frames drawn last, those in a row that only the frame rule asked for.
  int rule_frames_in_a_row() const { return runner_.rule_frames_in_a_row(); }

  // The texts one view draws, one line per row: the view alone in a window tall enough for all of it,
  // with the toolkit's text log caught where it would go to the clipboard. (The log ends at the end of
  // a window, so it cannot follow the root view's several panels.)
  std::string view_text(const std::function<void(EditorApp&, GuiHost&)>& view, float width) {
    static std::string caught;
    caught.clear();
    runner_.run_frame({input::PointerGone{}}, [&](GuiHost& h) {
      ImGuiIO& io = ImGui::GetIO();
      const auto keep = io.SetClipboardTextFn;
      io.SetClipboardTextFn = [](void*, const char* text) { caught = text; };
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({width, 8000});
      ImGui::Begin("view-text", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ImGui::LogToClipboard();
      view(*app_, h);
      ImGui::LogFinish();
      ImGui::End();
      io.SetClipboardTextFn = keep;
    });
    return caught;
  }

  void click(PointF p) { frame({move(p), button(p, true), button(p, false)}); }
  void drag(PointF from, PointF to, int steps = 6) {
    frame({move(from), button(from, true)});
    for (int i = 1; i <= steps; ++i) {
      const float t = float(i) / float(steps);
      frame({move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t})});
    }
    frame({button(to, false)});
    frame();
  }

  // The middle of the item `id` of `window_name` on screen, where the toolkit reports it hovered:
  // searched along the window's left content edge, then over the whole window; none when it is not there.
  std::optional<PointF> locate(std::string_view window_name, const std::function<ImGuiID(ImGuiWindow*)>& id_of) {
    settle();
    ImGuiWindow* w = find_window(window_name);
    if (!w) return std::nullopt;
    const ImGuiID id = id_of(w);
    const ImRect r = w->InnerRect;
    auto hovered_at = [&](PointF p) {
      frame({move(p)});
      return GImGui->HoveredId == id;
    };
    std::optional<PointF> hit;
    const float edge = r.Min.x + w->WindowPadding.x + 6;
    for (float y = r.Min.y + 1; !hit && y < r.Max.y; y += 3)
      if (hovered_at({edge, y})) hit = PointF{edge, y};
    for (float y = r.Min.y + 1; !hit && y < r.Max.y; y += 6)
      for (float x = r.Min.x + 1; !hit && x < r.Max.x; x += 8)
        if (hovered_at({x, y})) hit = PointF{x, y};
    if (!hit) return std::nullopt;
    // The hovered span through the hit, both ways.
    float x0 = hit->x, x1 = hit->x, y0 = hit->y, y1 = hit->y;
    while (x0 > r.Min.x && hovered_at({x0 - 1, hit->y})) --x0;
    while (x1 < r.Max.x && hovered_at({x1 + 1, hit->y})) ++x1;
    const float cx = (x0 + x1) / 2;
    while (y0 > r.Min.y && hovered_at({cx, y0 - 1})) --y0;
    while (y1 < r.Max.y && hovered_at({cx, y1 + 1})) ++y1;
    frame({move({-100, -100})});
    return PointF{cx, (y0 + y1) / 2};
  }
  // Frames until no window moves or changes its size any more (windows that fit themselves to their
  // contents take a frame or two to do so).
  void settle() {
    std::vector<ImRect> before;
    for (int i = 0; i < 30; ++i) {
      frame();
      std::vector<ImRect> now;
      for (ImGuiWindow* w : GImGui->Windows)
        if (w->Active) now.push_back(w->Rect());
      const bool same = now.size() == before.size() &&
                        std::equal(now.begin(), now.end(), before.begin(), [](const ImRect& a, const ImRect& b) {
                          return a.Min.x == b.Min.x && a.Min.y == b.Min.y && a.Max.x == b.Max.x && a.Max.y == b.Max.y;
                        });
      if (same && i >= 2) return;
      before = std::move(now);
    }
  }

  // An item by its label in a window.
  std::optional<PointF> locate_label(std::string_view window_name, std::string_view label) {
    return locate(window_name, [&](ImGuiWindow* w) { return label_id(w, label); });
  }

  // The settings window's scroll area moved by `steps` wheel notches (negative: down).
  void scroll_settings(float steps) {
    settle();
    ImGuiWindow* w = find_window("settings-scroll");
    if (!w) return;
    const PointF centre{(w->InnerRect.Min.x + w->InnerRect.Max.x) / 2, (w->InnerRect.Min.y + w->InnerRect.Max.y) / 2};
    frame({move(centre), input::Wheel{0, steps}});
    frame();
  }

 private:
  std::function<void(GuiHost&)> body(std::chrono::steady_clock::time_point now) {
    return [this, now](GuiHost& h) {
      if (worker_) {
        worker_->frame_logic(h);
        worker_->frame_ui(h);
        return;
      }
      frame_logic(*app_, h.shared_context(), h.input(), now);
      root_view(*app_, h);
      after_first_frame(*app_, h.shared_context());
    };
  }

  TempDir temp_;
  ScopedEnv local_;
  ScopedArgs args_;
  HeadlessRunner runner_;
  std::unique_ptr<App> worker_;
  std::unique_ptr<EditorApp> own_;
  EditorApp* app_ = nullptr;
};

// The recording fake desktop, with the real theme (the views need its fonts).
class ThemedFakeDesktop : public FakeDesktop {
 public:
  ThemedFakeDesktop(std::shared_ptr<DesktopLog> log, GuiHost& host) : FakeDesktop(std::move(log)), host_(host) {}
  void apply_theme() override {
    FakeDesktop::apply_theme();
    ::apply_theme(host_);
  }

 private:
  GuiHost& host_;
};

// A rig on the fake desktop: `prepare` sets the fake up before the app is built.
struct FakeDesktopRig {
  explicit FakeDesktopRig(const std::function<void(FakeDesktop&)>& prepare = {})
      : rig(RigSetup{1180.0f, 800.0f, {}, [this, prepare](GuiHost& host) {
                       auto fake = std::make_unique<ThemedFakeDesktop>(log, host);
                       desktop = fake.get();
                       if (prepare) prepare(*fake);
                       return std::unique_ptr<EditorDesktop>(std::move(fake));
                     }, false, std::nullopt}) {}
  std::shared_ptr<DesktopLog> log = std::make_shared<DesktopLog>();
  FakeDesktop* desktop = nullptr;
  Rig rig;
};

inline bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Whether a draw list belongs to the window `name` (or to its child window of that name).
inline bool drawn_by(const ImDrawList* list, std::string_view name) {
  const std::string_view owner = list->_OwnerName ? list->_OwnerName : "";
  return owner == name || owner.find("/" + std::string(name) + "_") != std::string_view::npos;
}

// The text a window drew in the last frame, in drawing order and without blanks, read back from the
// frame's draw data: a glyph quad's texture corners name the glyph. Empty when the window was not drawn.
inline std::string drawn_text(std::string_view window_name) {
  std::map<std::pair<float, float>, const ImFontGlyph*> by_corner;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
    for (const ImFontGlyph& g : font->Glyphs)
      if (g.Visible) by_corner.emplace(std::pair{g.U0, g.V0}, &g);
  const ImDrawData* data = ImGui::GetDrawData();
  std::string text;
  for (int l = 0; data && l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    if (!drawn_by(list, window_name)) continue;
    const auto& v = list->VtxBuffer;
    for (int i = 0; i + 2 < v.Size; ++i) {
      const auto found = by_corner.find({v[i].uv.x, v[i].uv.y});
      if (found == by_corner.end() || v[i + 2].uv.x != found->second->U1 || v[i + 2].uv.y != found->second->V1) continue;
      char utf8[5] = {};
      ImTextCharToUtf8(utf8, found->second->Codepoint);
      text += utf8;
    }
  }
  return text;
}

// Whether the window drew a vertex of colour `c` inside `r` in the last frame.
inline bool drew_colour_in(std::string_view window_name, ImU32 c, const ImRect& r) {
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l) {
    if (!drawn_by(data->CmdLists[l], window_name)) continue;
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.col == c && r.Contains(v.pos)) return true;
  }
  return false;
}

}  // namespace views_rig
