#include "host/gui_host_win.hpp"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include <imgui_internal.h>

#include "base/stop.hpp"
#include "host/input_readers.hpp"
#include "host/overloaded.hpp"

namespace {

GuiHost* live_host = nullptr;

// ImGui knows no crosshair; the value after its own cursors stands for it, so that the last
// SetMouseCursor of the frame wins whoever made it.
constexpr ImGuiMouseCursor CROSSHAIR_CURSOR = ImGuiMouseCursor_COUNT;

ImGuiMouseCursor to_imgui(Cursor c) {
  switch (c) {
    case Cursor::Default: return ImGuiMouseCursor_Arrow;
    case Cursor::PointingHand: return ImGuiMouseCursor_Hand;
    case Cursor::Crosshair: return CROSSHAIR_CURSOR;
    case Cursor::Move: return ImGuiMouseCursor_ResizeAll;
    case Cursor::ResizeHorizontal: return ImGuiMouseCursor_ResizeEW;
    case Cursor::ResizeVertical: return ImGuiMouseCursor_ResizeNS;
    case Cursor::ResizeNwSe: return ImGuiMouseCursor_ResizeNWSE;
    case Cursor::ResizeNeSw: return ImGuiMouseCursor_ResizeNESW;
    case Cursor::Text: return ImGuiMouseCursor_TextInput;
    case Cursor::NotAllowed: return ImGuiMouseCursor_NotAllowed;
    case Cursor::None: return ImGuiMouseCursor_None;
  }
  return ImGuiMouseCursor_Arrow;
}

Cursor from_imgui(ImGuiMouseCursor c) {
  switch (c) {
    case ImGuiMouseCursor_Hand: return Cursor::PointingHand;
    case CROSSHAIR_CURSOR: return Cursor::Crosshair;
    case ImGuiMouseCursor_ResizeAll: return Cursor::Move;
    case ImGuiMouseCursor_ResizeEW: return Cursor::ResizeHorizontal;
    case ImGuiMouseCursor_ResizeNS: return Cursor::ResizeVertical;
    case ImGuiMouseCursor_ResizeNWSE: return Cursor::ResizeNwSe;
    case ImGuiMouseCursor_ResizeNESW: return Cursor::ResizeNeSw;
    case ImGuiMouseCursor_TextInput: return Cursor::Text;
    case ImGuiMouseCursor_NotAllowed: return Cursor::NotAllowed;
    case ImGuiMouseCursor_None: return Cursor::None;
    default: return Cursor::Default;
  }
}

// The same virtual-key map the Win32 backend sets, so the headless runner reads keys the same way.
void set_key_map(ImGuiIO& io) {
  const std::pair<ImGuiKey, int> map[] = {
      {ImGuiKey_Tab, VK_TAB},       {ImGuiKey_LeftArrow, VK_LEFT}, {ImGuiKey_RightArrow, VK_RIGHT},
      {ImGuiKey_UpArrow, VK_UP},    {ImGuiKey_DownArrow, VK_DOWN}, {ImGuiKey_PageUp, VK_PRIOR},
      {ImGuiKey_PageDown, VK_NEXT}, {ImGuiKey_Home, VK_HOME},      {ImGuiKey_End, VK_END},
      {ImGuiKey_Insert, VK_INSERT}, {ImGuiKey_Delete, VK_DELETE},  {ImGuiKey_Backspace, VK_BACK},
      {ImGuiKey_Space, VK_SPACE},   {ImGuiKey_Enter, VK_RETURN},   {ImGuiKey_Escape, VK_ESCAPE},
      {ImGuiKey_KeyPadEnter, VK_RETURN}, {ImGuiKey_A, 'A'}, {ImGuiKey_C, 'C'}, {ImGuiKey_V, 'V'},
      {ImGuiKey_X, 'X'}, {ImGuiKey_Y, 'Y'}, {ImGuiKey_Z, 'Z'},
  };
  for (const auto& [key, vk] : map) io.KeyMap[key] = vk;
}

void add_vec(FrameHash& h, ImVec2 v) {
  h.add(v.x);
  h.add(v.y);
}

void add_draw_data(FrameHash& h, const ImDrawData& draw) {
  add_vec(h, draw.DisplayPos);
  add_vec(h, draw.DisplaySize);
  add_vec(h, draw.FramebufferScale);
  h.add(draw.CmdListsCount);
  for (int l = 0; l < draw.CmdListsCount; ++l) {
    const ImDrawList& list = *draw.CmdLists[l];
    h.add(list.VtxBuffer.Size);
    h.add_bytes(list.VtxBuffer.Data, std::size_t(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    h.add(list.IdxBuffer.Size);
    h.add_bytes(list.IdxBuffer.Data, std::size_t(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    h.add(list.CmdBuffer.Size);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      h.add(cmd.ClipRect.x);
      h.add(cmd.ClipRect.y);
      h.add(cmd.ClipRect.z);
      h.add(cmd.ClipRect.w);
      h.add(reinterpret_cast<std::uintptr_t>(cmd.TextureId));
      h.add(cmd.VtxOffset);
      h.add(cmd.IdxOffset);
      h.add(cmd.ElemCount);
      h.add(reinterpret_cast<std::uintptr_t>(cmd.UserCallback));
    }
  }
}

// What the toolkit has set up for the next frame although this one drew nothing of it: a window that
// appears is sized while hidden and drawn a frame later, a popup opened by a click is begun the frame
// after, a scroll request or an auto-fit is applied later.
void add_toolkit_state(FrameHash& h, const ImGuiContext& g) {
  h.add(g.Windows.Size);
  for (const ImGuiWindow* w : g.Windows) {
    h.add(w->ID);
    h.add(w->Active);
    if (!w->Active) continue;
    h.add(w->Hidden);
    h.add(w->HiddenFramesCanSkipItems);
    h.add(w->HiddenFramesCannotSkipItems);
    h.add(w->HiddenFramesForRenderOnly);
    h.add(w->AutoFitFramesX);
    h.add(w->AutoFitFramesY);
    add_vec(h, w->Pos);
    add_vec(h, w->Size);
    add_vec(h, w->ContentSize);
    add_vec(h, w->Scroll);
    add_vec(h, w->ScrollTarget);
  }
  h.add(g.OpenPopupStack.Size);
  for (const ImGuiPopupData& popup : g.OpenPopupStack) h.add(popup.PopupId);
  h.add(g.NavWindow ? g.NavWindow->ID : ImGuiID(0));
  h.add(g.ActiveId);
  h.add(g.HoveredId);
}

void add_command(FrameHash& h, const ViewportCommand& command) {
  h.add(command.index());
  std::visit(Overloaded{
                 [&](const viewport::Visible& v) { h.add(v.visible); },
                 [&](const viewport::Decorations& d) { h.add(d.decorated); },
                 [&](const viewport::AlwaysOnTop& t) { h.add(t.on_top); },
                 [&](const viewport::OuterPosition& p) {
                   h.add(p.x);
                   h.add(p.y);
                 },
                 [&](const viewport::InnerSize& s) {
                   h.add(s.width);
                   h.add(s.height);
                 },
                 [&](const viewport::PixelsPerPoint& p) { h.add(p.value); },
                 [](const auto&) {},  // the commands without a value
             },
             command);
}

}  // namespace

GuiHost& current_host() {
  check(live_host != nullptr, "no GUI host");
  return *live_host;
}

GuiHost::GuiHost(SharedGuiContext context, std::unique_ptr<TextureBackend> textures, bool headless)
    : context_(std::move(context)),
      textures_(std::make_shared<TextureStore>(std::move(textures))),
      headless_(headless),
      fonts_(FontDefinitions::defaults()) {
  check(live_host == nullptr, "a second GUI host");
  check(context_ != nullptr, "GUI host without a context");
  IMGUI_CHECKVERSION();
  imgui_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no window state between runs
  io.LogFilename = nullptr;
  // Keyboard navigation: Space or Enter presses the widget the keyboard moved the focus to. The focus
  // moves with Tab (move_focus_by_tab); the toolkit's own arrow and page keys act only where a widget
  // takes them (gate_navigation_keys), and its focus takes no shortcut away (widget_has_keyboard_focus).
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NoMouseCursorChange;
  io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
  set_key_map(io);
  ImGui::StyleColorsDark();
  live_host = this;
}

GuiHost::~GuiHost() {
  textures_->shut_down();
  ImGui::DestroyContext(imgui_);
  live_host = nullptr;
}

void GuiHost::set_cursor(Cursor cursor) { ImGui::SetMouseCursor(to_imgui(cursor)); }

void GuiHost::set_fonts(FontDefinitions definitions) {
  fonts_ = std::move(definitions);
  fonts_dirty_ = true;
}

void GuiHost::set_pixels_per_point(float ppp) {
  if (std::isfinite(ppp) && ppp > 0.0f) pixels_per_point_ = ppp;
}

bool GuiHost::widget_has_keyboard_focus() const {
  const ImGuiContext& g = *imgui_;
  return g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
}

DragSignals& GuiHost::drag_signals(ImGuiID id) {
  if (drags_.size() > 256)
    std::erase_if(drags_, [this](const auto& e) { return e.second.last_frame + 1 < frame_number_; });
  DragEntry& entry = drags_[id];
  // An area that was not shown in the previous frame forgets the press it followed.
  if (entry.last_frame + 1 < frame_number_) entry.signals.reset();
  entry.last_frame = frame_number_;
  return entry.signals;
}

void GuiHost::add_widget(ImGuiID id, ImVec2 min, ImVec2 max, const AccessibleLabel& label) {
  const ImGuiContext& g = *imgui_;
  const ImGuiWindow* window = g.CurrentWindow;
  if (id == 0 || window == nullptr) return;
  const bool disabled = (g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
  // A scroll area's widgets go with the window around it; a popup (an open list) is a window of its own.
  const ImGuiWindow* group = window->RootWindow;
  const FocusStop stop{id, window->ID, group->ID, {group->Pos.x, group->Pos.y}, {min.x, min.y, max.x, max.y}};
  AccessibleWidget widget;
  widget.id = id;
  widget.role = label.role;
  widget.name = label.name;
  widget.value = label.value;
  widget.checked = label.checked;
  widget.expanded = label.expanded;
  widget.disabled = disabled;
  const ImRect& clip = window->ClipRect;
  widget.offscreen = max.x <= clip.Min.x || min.x >= clip.Max.x || max.y <= clip.Min.y || min.y >= clip.Max.y;
  const float ppp = pixels_per_point_;
  widget.rect = {min.x * ppp, min.y * ppp, max.x * ppp, max.y * ppp};
  if (!disabled && label.role != AccessibleRole::StaticText) tab_stops_.push_back(stop);
  drawn_widgets_.push_back({stop, std::move(widget)});
}

bool GuiHost::press_widget(std::int32_t child_id) {
  const AccessibleWidget* widget = accessible_.child(child_id);
  if (widget == nullptr || !accessible_pressable(*widget)) return false;
  pending_press_ = widget->id;
  context_->request_repaint();
  return true;
}

// The snapshot of the frame just drawn, in the order Tab walks (disabled widgets and lone labels take
// the place they would have).
void GuiHost::commit_accessible_tree() {
  const ImGuiContext& g = *imgui_;
  std::vector<FocusStop> stops;
  stops.reserve(drawn_widgets_.size());
  std::unordered_map<ImGuiID, AccessibleWidget*> by_id;
  for (DrawnWidget& d : drawn_widgets_) {
    stops.push_back(d.stop);
    by_id.emplace(d.stop.id, &d.widget);
  }
  std::vector<AccessibleWidget> ordered;
  ordered.reserve(stops.size());
  const bool focus_shown = g.NavId != 0 && !g.NavDisableHighlight && input_.focused;
  for (const FocusStop& stop : tab_order(stops)) {
    AccessibleWidget widget = *by_id.at(stop.id);
    widget.focused = focus_shown && widget.id == g.NavId && accessible_focusable(widget);
    ordered.push_back(std::move(widget));
  }
  drawn_widgets_.clear();
  // The runner takes them after each frame (take_accessible_changes).
  accessible_changes_ = accessible_.commit(std::move(ordered));
}

// The toolkit moves its focus with the arrows, the page keys, Home and End, and Escape takes it away. Here
// those keys mean something only to a widget that uses them: a text field being edited, a slider the
// keyboard activated, an open list. Elsewhere they reach no navigation, so a key without a meaning changes
// nothing on screen; Space, Enter and Tab keep theirs.
void GuiHost::gate_navigation_keys() {
  ImGuiContext& g = *imgui_;
  ImGuiIO& io = g.IO;
  const bool editing_text = g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
  const bool keyboard_active = g.ActiveId != 0 && g.ActiveIdSource == ImGuiInputSource_Nav;
  const bool open_list = g.NavWindow != nullptr && (g.NavWindow->Flags & ImGuiWindowFlags_Popup) != 0;
  const bool open = editing_text || keyboard_active || open_list;
  const std::pair<ImGuiKey, int> gated[] = {
      {ImGuiKey_LeftArrow, VK_LEFT}, {ImGuiKey_RightArrow, VK_RIGHT}, {ImGuiKey_UpArrow, VK_UP},
      {ImGuiKey_DownArrow, VK_DOWN}, {ImGuiKey_PageUp, VK_PRIOR},     {ImGuiKey_PageDown, VK_NEXT},
      {ImGuiKey_Home, VK_HOME},      {ImGuiKey_End, VK_END},          {ImGuiKey_Escape, VK_ESCAPE},
  };
  for (const auto& [key, vk] : gated) io.KeyMap[key] = open ? vk : -1;
  // Enter presses the focused widget as Space does (the toolkit gives it only to text entry).
  if (io.KeysDown[VK_RETURN] && !editing_text) io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
}

// Tab and Shift+Tab move the focus along the widgets of the last frame (focus_order.hpp), across the
// windows of the view, or within an open list. The toolkit's own tabbing reaches only fields that take
// typed text and opens them for typing, which no widget here asks for; it never sees Tab.
void GuiHost::move_focus_by_tab(bool back) {
  ImGuiContext& g = *imgui_;
  if (g.ActiveId != 0) return;  // a press in progress keeps its widget
  focus_next_stop(last_tab_stops_, g.NavId, back);
}

// Tab in a text field being edited ends the editing as Enter does (the text stays, as typed) and moves
// the focus on from the field's place among the stops of this frame. Run after the views, so the field
// has taken what was typed in the same frame first.
void GuiHost::end_edit_by_tab(bool back) {
  ImGuiContext& g = *imgui_;
  if (g.ActiveId == 0 || g.ActiveId != g.InputTextState.ID) return;
  const ImGuiID field = g.ActiveId;
  ImGui::ClearActiveID();
  std::vector<FocusStop> stops = tab_stops_;
  // The field is no stop of its own (Tab does not open a field for typing): it stands in the order here.
  if (ImGuiWindow* window = g.NavWindow; window != nullptr && g.NavId == field) {
    const ImRect r = ImGui::WindowRectRelToAbs(window, window->NavRectRel[ImGuiNavLayer_Main]);
    const ImGuiWindow* group = window->RootWindow;
    stops.push_back({field, window->ID, group->ID, {group->Pos.x, group->Pos.y}, {r.Min.x, r.Min.y, r.Max.x, r.Max.y}});
  }
  focus_next_stop(std::move(stops), field, back);
}

void GuiHost::focus_next_stop(std::vector<FocusStop> stops, ImGuiID current, bool back) {
  ImGuiContext& g = *imgui_;
  if (g.NavWindow != nullptr && (g.NavWindow->Flags & ImGuiWindowFlags_Popup) != 0) {
    const ImGuiID list = g.NavWindow->RootWindow->ID;
    std::erase_if(stops, [list](const FocusStop& s) { return s.group != list; });
  }
  const std::optional<FocusStop> next = next_focus_stop(stops, current, back);
  if (!next) return;
  ImGuiWindow* window = ImGui::FindWindowByID(next->window);
  if (window == nullptr || !window->WasActive) return;
  const ImRect rect{next->rect.x0, next->rect.y0, next->rect.x1, next->rect.y1};
  ImGui::FocusWindow(window);
  ImGui::SetNavID(next->id, ImGuiNavLayer_Main, 0, ImGui::WindowRectAbsToRel(window, rect));
  ImGui::ScrollToRectEx(window, rect, ImGuiScrollFlags_KeepVisibleEdgeY);
  g.NavDisableHighlight = false;
  g.NavDisableMouseHover = true;
  g.NavMousePosDirty = false;
}

void GuiHost::set_font_texture_limit(std::uint32_t side) {
  if (side == font_side_) return;
  font_side_ = side;
  fonts_dirty_ = true;
}

bool GuiHost::prepare_fonts() {
  if (!fonts_dirty_ && fonts_ppp_ == pixels_per_point_) return false;
  ImGuiIO& io = ImGui::GetIO();
  FontDefinitions next = fonts_;
  font_set_ = build_font_atlas(*io.Fonts, next, pixels_per_point_, font_side_);
  ++font_builds_;
  built_fonts_ = std::move(next);
  // Text keeps its size in points whatever scale its glyphs were rasterized at.
  io.FontGlobalScale = 1.0f / font_set_.raster_pixels_per_point;
  io.FontDefault = font_set_.find(built_fonts_.default_size, FontFamily::Proportional);
  fonts_ppp_ = pixels_per_point_;
  fonts_dirty_ = false;
  return true;
}

void GuiHost::apply_event_to_imgui(const InputEvent& event) {
  ImGuiIO& io = ImGui::GetIO();
  if (const auto* move = std::get_if<input::PointerMoved>(&event)) {
    if (mouse_pos_.x != move->pos.x || mouse_pos_.y != move->pos.y) pointer_used_ = true;
    mouse_pos_ = {move->pos.x, move->pos.y};
  } else if (std::holds_alternative<input::PointerGone>(event)) {
    mouse_pos_ = {-FLT_MAX, -FLT_MAX};
  } else if (const auto* button = std::get_if<input::PointerButtonEvent>(&event)) {
    mouse_pos_ = {button->pos.x, button->pos.y};
    mouse_down_[static_cast<int>(button->button)] = button->pressed;
    if (button->pressed) pointer_used_ = true;
  } else if (const auto* key = std::get_if<input::KeyEvent>(&event)) {
    // Tab is the host's own (move_focus_by_tab): the toolkit's tabbing would open fields for typing.
    if (key->key != Key::Tab) io.KeysDown[static_cast<int>(key->key)] = key->pressed;
  } else if (const auto* text = std::get_if<input::Text>(&event)) {
    io.AddInputCharactersUTF8(text->utf8.c_str());
  } else if (const auto* wheel = std::get_if<input::Wheel>(&event)) {
    io.MouseWheel += wheel->dy;
    io.MouseWheelH += wheel->dx;
  } else if (const auto* focus = std::get_if<input::FocusChanged>(&event)) {
    io.AddFocusEvent(focus->focused);
    if (!focus->focused) {
      for (bool& down : io.KeysDown) down = false;
    }
  }
}

void GuiHost::begin_frame(const FrameSetup& setup, const std::function<void()>& platform_new_frame) {
  ++frame_number_;
  window_covered_ = false;
  const float ppp = pixels_per_point_;
  input_ = FrameInput{};
  input_.pixels_per_point = ppp;
  input_.screen_rect = {0.0f, 0.0f, setup.width_px / ppp, setup.height_px / ppp};
  input_.predicted_dt = setup.dt;
  input_.time = setup.time;
  input_.focused = setup.focused;
  input_.close_requested = setup.close_requested;
  for (InputEvent& e : take_frame_events(queue_)) input_.events.push_back(scale_positions(std::move(e), 1.0f / ppp));
  input_.dropped_files = std::exchange(dropped_, {});
  for (const InputEvent& e : input_.events) {
    if (const auto* key = std::get_if<input::KeyEvent>(&e)) modifiers_ = key->modifiers;
    if (const auto* button = std::get_if<input::PointerButtonEvent>(&e)) modifiers_ = button->modifiers;
    if (const auto* focus = std::get_if<input::FocusChanged>(&e); focus && !focus->focused) modifiers_ = {};
  }
  input_.modifiers = modifiers_;
  pointer_.update(input_.events, setup.time);
  input_.pointer = pointer_;

  textures_->begin_frame();
  if (platform_new_frame) platform_new_frame();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {input_.screen_rect.width(), input_.screen_rect.height()};
  io.DisplayFramebufferScale = {ppp, ppp};
  io.DeltaTime = setup.dt > 0.0f ? setup.dt : 1e-4f;
  pointer_used_ = false;
  for (const InputEvent& e : input_.events) apply_event_to_imgui(e);
  io.MousePos = mouse_pos_;
  for (int b = 0; b < POINTER_BUTTONS; ++b) io.MouseDown[b] = mouse_down_[b];
  io.KeyCtrl = modifiers_.ctrl;
  io.KeyShift = modifiers_.shift;
  io.KeyAlt = modifiers_.alt;
  io.KeySuper = false;
  io.KeysDown[VK_CONTROL] = modifiers_.ctrl;
  io.KeysDown[VK_SHIFT] = modifiers_.shift;
  io.KeysDown[VK_MENU] = modifiers_.alt;
  gate_navigation_keys();
  // A frame that drew no view (the root view ended it early) leaves Tab the widgets of the one before.
  if (frame_has_view_) last_tab_stops_ = std::move(tab_stops_);
  tab_stops_.clear();
  drawn_widgets_.clear();
  // A screen reader's press (press_widget): carried out by this frame, as Space would, if the widget is
  // still there and enabled.
  if (const std::optional<std::uint32_t> press = std::exchange(pending_press_, std::nullopt)) {
    const std::optional<std::int32_t> child = accessible_.child_of_widget(*press);
    if (child && accessible_pressable(*accessible_.child(*child))) ImGui::ActivateItem(*press);
  }
  ImGui::NewFrame();
  ImGuiContext& g = *imgui_;
  // A lone Alt would move the focus to a title bar's close button; Alt means nothing here.
  g.NavWindowingToggleLayer = false;
  const bool tab = key_pressed(input_, Key::Tab) && !modifiers_at_press(input_, Key::Tab).ctrl &&
                   !modifiers_at_press(input_, Key::Tab).alt;
  if (tab && widget_has_keyboard_focus()) {
    tab_out_of_field_ = modifiers_at_press(input_, Key::Tab).shift;  // at the frame's end: end_edit_by_tab
  } else if (tab) {
    move_focus_by_tab(modifiers_at_press(input_, Key::Tab).shift);
  } else if (pointer_used_) {
    // The focus is shown only while the keyboard moves it: the pointer hides it, and Space or Enter then
    // press nothing until the keyboard moves it again.
    g.NavDisableHighlight = true;
  }
}

ImDrawData* GuiHost::end_frame() {
  if (const std::optional<bool> back = std::exchange(tab_out_of_field_, std::nullopt)) end_edit_by_tab(*back);
  ImGui::Render();
  frame_cursor_ = from_imgui(ImGui::GetMouseCursor());
  ImDrawData* draw = ImGui::GetDrawData();
  frame_hash_ = FrameHash{};
  if (draw) add_draw_data(frame_hash_, *draw);
  add_toolkit_state(frame_hash_, *imgui_);
  frame_hash_.add(static_cast<int>(frame_cursor_));
  // A texture replaced in place keeps its id: the same draw data then shows other pixels.
  frame_hash_.add(textures_->uploads());
  picture_ = frame_hash_.value();
  // The toolkit leaves out every list that holds nothing to draw.
  frame_has_view_ = draw && draw->CmdListsCount > 0;
  // A frame that drew no view leaves the reader the widgets of the one before, as it leaves them to Tab.
  if (frame_has_view_) commit_accessible_tree();
  return draw;
}

std::vector<ViewportCommand> GuiHost::after_frame(bool settle_frame) {
  textures_->end_frame();
  std::vector<ViewportCommand> commands = context_->take_viewport_commands();
  for (const ViewportCommand& command : commands) add_command(frame_hash_, command);
  fingerprint_ = frame_hash_.value();
  settle_.frame_drawn(fingerprint_, settle_frame);
  return commands;
}
