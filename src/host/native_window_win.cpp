#include "host/native_window_win.hpp"

#include <windows.h>
#include <windowsx.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "base/stop.hpp"
#include "native/geometry_win.hpp"
#include "native/handles_win.hpp"
#include "native/text_win.hpp"
#include "host/accessible_win.hpp"
#include "host/overloaded.hpp"
#include "host/renderer_win.hpp"

namespace {

// Posted by GuiContext's waker: its only job is to end the wait.
constexpr UINT WM_HOST_WAKE = WM_APP + 0x3A1;

using Clock = std::chrono::steady_clock;

// A frame that only the frame rule asks for gives way to input for this long: while the pointer moves,
// the input's own frames come instead and none is added.
constexpr auto SETTLE_YIELD = std::chrono::microseconds(16667);

DWORD window_style(bool decorated) {
  return (decorated ? WS_OVERLAPPEDWINDOW : WS_POPUP) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

Modifiers key_modifiers() {
  Modifiers m;
  m.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  m.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  m.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  m.command = m.ctrl;
  return m;
}

// Everything the window procedure records; the loop hands it to the GUI host between frames.
struct WindowState {
  HWND hwnd = nullptr;
  std::deque<InputEvent> events;  // client pixels
  std::vector<std::string> dropped;
  bool close_pending = false;
  bool needs_frame = true;
  bool mouse_tracked = false;
  unsigned buttons_down = 0;
  PointF last_mouse;
  wchar_t high_surrogate = 0;
  bool focused = false;
  Cursor cursor = Cursor::Default;
  std::optional<PointF> min_inner;
  RgbaColor clear_color;
  float ppp = 1.0f;           // the GUI scale in force
  bool ppp_commanded = false;  // set by a PixelsPerPoint command; the system's DPI no longer changes it
  float system_ppp = 1.0f;
  // While the user drags the window's border the system runs its own message loop; frames are then drawn
  // from the window procedure so the contents follow the new size.
  bool in_size_move = false;
  bool in_frame = false;
  bool shown_again = false;  // since the last frame: the window's picture is no longer the last presented
  std::function<void()> draw_now;
  AccessibleWindow* accessible = nullptr;  // while the host lives
};

void draw_during_size_move(WindowState& s) {
  if (s.in_size_move && !s.in_frame && s.draw_now) s.draw_now();
}

HCURSOR cursor_handle(Cursor c) {
  const wchar_t* id = IDC_ARROW;
  switch (c) {
    case Cursor::Default: id = IDC_ARROW; break;
    case Cursor::PointingHand: id = IDC_HAND; break;
    case Cursor::Crosshair: id = IDC_CROSS; break;
    case Cursor::Move: id = IDC_SIZEALL; break;
    case Cursor::ResizeHorizontal: id = IDC_SIZEWE; break;
    case Cursor::ResizeVertical: id = IDC_SIZENS; break;
    case Cursor::ResizeNwSe: id = IDC_SIZENWSE; break;
    case Cursor::ResizeNeSw: id = IDC_SIZENESW; break;
    case Cursor::Text: id = IDC_IBEAM; break;
    case Cursor::NotAllowed: id = IDC_NO; break;
    case Cursor::None: return nullptr;
  }
  return LoadCursorW(nullptr, id);
}

RECT outer_for_client(HWND hwnd, int width, int height) {
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  return r;
}

bool decorated(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION; }

// The frame that the window's style puts around a client area: how far the outer rectangle reaches out
// on each side.
RECT frame_of(HWND hwnd) {
  const RECT r = outer_for_client(hwnd, 0, 0);
  return RECT{-r.left, -r.top, r.right, r.bottom};
}

// A decorated window (the home screen and the editor) fits the work area of its monitor: taller or wider
// than it, its bottom edge or its controls would lie under the taskbar or past the screen. The overlay,
// a popup, covers the whole virtual screen instead. A maximised window already fits.
void fit_to_work_area(HWND hwnd) {
  if (!decorated(hwnd) || IsZoomed(hwnd)) return;
  const RECT placed = placed_rect(hwnd);
  const RECT fitted = fit_rect_into(placed, work_area_of(hwnd));
  if (!EqualRect(&placed, &fitted)) set_placed_rect(hwnd, fitted);
}

void queue_button(WindowState& s, PointerButton b, bool pressed, LPARAM lp) {
  const PointF pos{static_cast<float>(GET_X_LPARAM(lp)), static_cast<float>(GET_Y_LPARAM(lp))};
  const unsigned bit = 1u << static_cast<unsigned>(b);
  if (pressed) {
    // Keep the pointer while a button is down, so a drag that leaves the window still reports.
    if (s.buttons_down == 0) SetCapture(s.hwnd);
    s.buttons_down |= bit;
  } else {
    if (!(s.buttons_down & bit)) return;
    s.buttons_down &= ~bit;
    if (s.buttons_down == 0 && GetCapture() == s.hwnd) ReleaseCapture();
  }
  s.last_mouse = pos;
  s.events.push_back(input::PointerButtonEvent{pos, b, pressed, key_modifiers()});
}

void queue_text_unit(WindowState& s, wchar_t unit) {
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    s.high_surrogate = unit;
    return;
  }
  std::wstring text;
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (s.high_surrogate == 0) return;
    text = {s.high_surrogate, unit};
  } else {
    text = {unit};
  }
  s.high_surrogate = 0;
  s.events.push_back(input::Text{to_utf8(text)});
}

LRESULT handle_message(WindowState& s, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      if (!s.mouse_tracked) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&tme);
        s.mouse_tracked = true;
      }
      s.last_mouse = {static_cast<float>(GET_X_LPARAM(lp)), static_cast<float>(GET_Y_LPARAM(lp))};
      s.events.push_back(input::PointerMoved{s.last_mouse});
      return 0;
    }
    case WM_MOUSELEAVE:
      s.mouse_tracked = false;
      if (s.buttons_down == 0) s.events.push_back(input::PointerGone{});
      return 0;
    case WM_LBUTTONDOWN: queue_button(s, PointerButton::Primary, true, lp); return 0;
    case WM_LBUTTONUP: queue_button(s, PointerButton::Primary, false, lp); return 0;
    case WM_RBUTTONDOWN: queue_button(s, PointerButton::Secondary, true, lp); return 0;
    case WM_RBUTTONUP: queue_button(s, PointerButton::Secondary, false, lp); return 0;
    case WM_MBUTTONDOWN: queue_button(s, PointerButton::Middle, true, lp); return 0;
    case WM_MBUTTONUP: queue_button(s, PointerButton::Middle, false, lp); return 0;
    case WM_CAPTURECHANGED:
      // Capture taken away mid-press (another window grabbed the pointer): the buttons count as released.
      if (reinterpret_cast<HWND>(lp) != hwnd && s.buttons_down != 0) {
        for (PointerButton b : {PointerButton::Primary, PointerButton::Secondary, PointerButton::Middle})
          if (s.buttons_down & (1u << static_cast<unsigned>(b)))
            s.events.push_back(input::PointerButtonEvent{s.last_mouse, b, false, key_modifiers()});
        s.buttons_down = 0;
      }
      return 0;
    case WM_MOUSEWHEEL:
      s.events.push_back(input::Wheel{0.0f, static_cast<float>(GET_WHEEL_DELTA_WPARAM(wp)) / WHEEL_DELTA});
      return 0;
    case WM_MOUSEHWHEEL:
      s.events.push_back(input::Wheel{static_cast<float>(GET_WHEEL_DELTA_WPARAM(wp)) / WHEEL_DELTA, 0.0f});
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool pressed = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
      if (wp < 256) {
        const Modifiers m = key_modifiers();
        const bool repeat = pressed && (lp & (1 << 30)) != 0;
        s.events.push_back(input::KeyEvent{static_cast<Key>(wp), pressed, repeat, m});
        if (pressed && wp == 'C' && m.ctrl && !m.alt) s.events.push_back(input::Copy{});
      }
      // The system keys keep their meaning (Alt+F4 closes).
      if (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) return DefWindowProcW(hwnd, msg, wp, lp);
      return 0;
    }
    case WM_SYSCOMMAND:
      // A lone Alt or F10 would enter the (absent) menu and swallow the next key.
      if ((wp & 0xFFF0) == SC_KEYMENU && lp == 0) return 0;
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_CHAR:
      queue_text_unit(s, static_cast<wchar_t>(wp));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s.focused = msg == WM_SETFOCUS;
      s.events.push_back(input::FocusChanged{s.focused});
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT) {
        SetCursor(cursor_handle(s.cursor));
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_DROPFILES: {
      const auto drop = reinterpret_cast<HDROP>(wp);
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        const UINT got = DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(got);
        if (got > 0) s.dropped.push_back(to_utf8(path));
      }
      DragFinish(drop);
      s.needs_frame = true;
      return 0;
    }
    case WM_GETMINMAXINFO:
      if (s.min_inner) {
        const PixelSize min = client_pixels(*s.min_inner, s.ppp);
        const RECT r = outer_for_client(hwnd, min.width, min.height);
        // A minimum larger than the work area (900 x 640 points at 200 % on a 1080-line screen) would
        // hold the window past the screen's edge: there it is the work area.
        const RECT area = work_area_of(hwnd);
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMinTrackSize = {std::min(r.right - r.left, std::max(area.right - area.left, LONG{1})),
                                std::min(r.bottom - r.top, std::max(area.bottom - area.top, LONG{1}))};
      }
      return 0;
    case WM_DPICHANGED: {
      s.system_ppp = static_cast<float>(HIWORD(wp)) / USER_DEFAULT_SCREEN_DPI;
      // After a GUI-scale command the window keeps its pixels (the overlay covers the screen exactly).
      if (!s.ppp_commanded) {
        s.ppp = s.system_ppp;
        const auto* r = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      s.needs_frame = true;
      return 0;
    }
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
      s.in_size_move = msg == WM_ENTERSIZEMOVE;
      return 0;
    case WM_SIZE:
      s.needs_frame = true;
      draw_during_size_move(s);
      return 0;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      s.needs_frame = true;
      draw_during_size_move(s);
      return 0;
    case WM_SHOWWINDOW:
      // A window shown again (after a dialog, or from hidden) gets a frame of its own: what it drew while
      // hidden may never have reached the screen.
      if (wp) s.needs_frame = s.shown_again = true;
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      s.close_pending = true;
      return 0;
    case WM_HOST_WAKE:
      return 0;
    case WM_GETOBJECT:
      if (s.accessible)
        if (const std::optional<LRESULT> answer = s.accessible->answer(wp, lp)) return *answer;
      return DefWindowProcW(hwnd, msg, wp, lp);
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

[[noreturn]] void end_process_from_window(const char* what) {
  std::fputs("stopped: ", stderr);
  std::fputs(what, stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
  ExitProcess(EXIT_STOPPED);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* state = static_cast<WindowState*>(cs->lpCreateParams);
    state->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!state) return DefWindowProcW(hwnd, msg, wp, lp);
  try {
    return handle_message(*state, hwnd, msg, wp, lp);
  } catch (const std::exception& e) {
    end_process_from_window(e.what());
  } catch (...) {
    end_process_from_window("window procedure");
  }
}

UniqueIcon make_icon(const RgbaBuffer& picture) {
  if (picture.width == 0 || picture.height == 0 || picture.pixels.size() != std::size_t(picture.width) * picture.height * 4)
    return UniqueIcon();
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(picture.width);
  header.bV5Height = -static_cast<LONG>(picture.height);  // top-down rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  WindowDc screen(nullptr);
  UniqueGdiObject color(CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                         nullptr, 0));
  if (!color || !bits) return UniqueIcon();
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
    out[i + 0] = picture.pixels[i + 2];
    out[i + 1] = picture.pixels[i + 1];
    out[i + 2] = picture.pixels[i + 0];
    out[i + 3] = picture.pixels[i + 3];
  }
  UniqueGdiObject mask(CreateBitmap(static_cast<int>(picture.width), static_cast<int>(picture.height), 1, 1, nullptr));
  ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(color.get())};
  return UniqueIcon(CreateIconIndirect(&info));
}

class WindowClass {
 public:
  WindowClass(const std::wstring& name, HICON icon) : name_(name) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hIconSm = icon;
    wc.hCursor = nullptr;  // the frame's cursor is set on WM_SETCURSOR
    wc.lpszClassName = name_.c_str();
    registered_ = RegisterClassExW(&wc) != 0;
    error_ = registered_ ? 0 : GetLastError();
  }
  ~WindowClass() {
    if (registered_) UnregisterClassW(name_.c_str(), GetModuleHandleW(nullptr));
  }
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;
  bool ok() const { return registered_; }
  DWORD error() const { return error_; }
  const wchar_t* name() const { return name_.c_str(); }

 private:
  std::wstring name_;
  bool registered_ = false;
  DWORD error_ = 0;
};

std::string with_reason(const std::string& text, DWORD error) {
  return error ? text + ": " + system_error_text(error) : text;
}

class Session {
 public:
  Session(WindowState& state, HWND hwnd, Renderer& renderer, GuiHost& host)
      : state_(state), hwnd_(hwnd), renderer_(renderer), host_(host) {}

  // One pass of the loop; false once the window has closed.
  bool step(App& app) {
    MSG msg;
    while (open_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!open_) return false;
    take_window_input();
    const auto now = Clock::now();
    const bool repaint = host_.context().take_repaint_due(now);
    if (repaint || first_frame_ || state_.needs_frame || state_.close_pending || host_.has_pending_input()) {
      frame(app, now, false);
      return open_;
    }
    // Nothing asked for a frame; the screen may still be one frame behind what was drawn (frame_settle.hpp).
    // A hidden or minimised window shows nothing: it gets its frame when it is shown again.
    const bool settling = host_.wants_settle_frame() && IsWindowVisible(hwnd_) && !IsIconic(hwnd_);
    if (settling && now >= last_frame_end_ + SETTLE_YIELD) {
      frame(app, now, true);
      return open_;
    }
    wait_for_something(settling ? std::optional(last_frame_end_ + SETTLE_YIELD) : std::nullopt);
    return true;
  }

  // The driver refused the font texture: the window closed without showing letters as blocks.
  bool fonts_refused() const { return fonts_refused_; }

  // A frame from inside the system's size-move loop.
  void draw_now(App& app) {
    if (!open_ || first_frame_) return;
    take_window_input();
    (void)host_.context().take_repaint_due(Clock::now());
    frame(app, Clock::now(), false);
  }

 private:
  void take_window_input() {
    for (InputEvent& e : state_.events) host_.queue_event(std::move(e));
    state_.events.clear();
    for (std::string& path : state_.dropped) host_.queue_dropped_file(std::move(path));
    state_.dropped.clear();
  }

  // Blocks until a message comes, the next delayed repaint is due or `settle_at` has come.
  void wait_for_something(std::optional<Clock::time_point> settle_at) {
    DWORD timeout = INFINITE;
    std::optional<Clock::time_point> at = host_.context().next_repaint_time();
    if (settle_at && (!at || *settle_at < *at)) at = settle_at;
    if (at) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - Clock::now()).count();
      timeout = static_cast<DWORD>(std::clamp<long long>(left, 0, 0x7FFFFFFF));
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }

  // `settle_frame`: only the frame rule asked for it.
  void frame(App& app, Clock::time_point now, bool settle_frame) {
    struct InFrame {
      bool& flag;
      explicit InFrame(bool& f) : flag(f) { flag = true; }
      ~InFrame() { flag = false; }
    } in_frame(state_.in_frame);
    state_.needs_frame = false;
    const bool close_requested = std::exchange(state_.close_pending, false);
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (!renderer_.prepare_fonts(host_)) {
      open_ = false;
      fonts_refused_ = true;
      return;
    }
    const double time = std::chrono::duration<double>(now - start_).count();
    GuiHost::FrameSetup setup;
    setup.width_px = static_cast<float>(client.right - client.left);
    setup.height_px = static_cast<float>(client.bottom - client.top);
    setup.time = time;
    setup.dt = first_frame_ ? 1.0f / 60.0f : static_cast<float>(std::clamp(time - last_time_, 1e-4, 1.0));
    setup.focused = state_.focused;
    setup.close_requested = close_requested;
    last_time_ = time;
    host_.begin_frame(setup, [this] { renderer_.new_frame(); });
    app.frame_logic(host_);
    app.frame_ui(host_);
    ImDrawData* draw = host_.end_frame();

    if (std::exchange(state_.shown_again, false)) host_.screen_lost();
    // A skipped frame touches neither buffer: the next presented one clears or covers all of its own.
    if (host_.present_due(settle_frame)) {
      // A frame that covers the whole window needs no clear: under a software renderer that is one
      // full-screen pass saved.
      renderer_.render(draw, client.right - client.left, client.bottom - client.top, !host_.window_covered(),
                       state_.clear_color);
      renderer_.present();
      host_.frame_presented();
    }
    const std::vector<ViewportCommand> commands = host_.after_frame(settle_frame);
    if (state_.accessible) state_.accessible->raise_events(host_.take_accessible_changes());

    update_cursor(host_.frame_cursor());
    const bool cancelled = apply_commands(commands);
    if (first_frame_ && !visibility_commanded_) ShowWindow(hwnd_, SW_SHOW);
    first_frame_ = false;
    if (close_requested && !cancelled) open_ = false;
    last_frame_end_ = Clock::now();
  }

  void update_cursor(Cursor cursor) {
    if (cursor == state_.cursor) return;
    state_.cursor = cursor;
    // WM_SETCURSOR does not come while the pointer is captured or still, so the change is made here.
    POINT p;
    if (GetCursorPos(&p) && (GetCapture() == hwnd_ || WindowFromPoint(p) == hwnd_)) {
      ScreenToClient(hwnd_, &p);
      RECT client;
      GetClientRect(hwnd_, &client);
      if (GetCapture() == hwnd_ || PtInRect(&client, p)) SetCursor(cursor_handle(cursor));
    }
  }

  // Applies the frame's viewport commands in order; true when a CancelClose was among them.
  bool apply_commands(const std::vector<ViewportCommand>& commands) {
    bool cancelled = false;
    bool placed = false;
    // A minimised window is placed where it is restored to and stays minimised (and hidden, during a
    // capture) until it is shown: it never shows its old rectangle on the way.
    for (const ViewportCommand& command : commands) {
      std::visit(Overloaded{
                     [&](const viewport::Visible& v) {
                       if (v.visible && IsIconic(hwnd_)) restore_in_place(hwnd_, false);
                       else ShowWindow(hwnd_, v.visible ? SW_SHOW : SW_HIDE);
                       visibility_commanded_ = true;
                     },
                     [&](const viewport::Focus&) {
                       restore_in_place(hwnd_, true);
                       SetForegroundWindow(hwnd_);
                       SetFocus(hwnd_);
                     },
                     [&](const viewport::Decorations& d) {
                       set_decorations(d.decorated);
                       placed = true;
                     },
                     [&](const viewport::AlwaysOnTop& t) {
                       SetWindowPos(hwnd_, t.on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                     },
                     [&](const viewport::OuterPosition& p) {
                       const float ppp = host_.pixels_per_point();
                       if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
                       RECT r = placed_rect(hwnd_);
                       OffsetRect(&r, static_cast<int>(std::lround(p.x * ppp)) - r.left,
                                  static_cast<int>(std::lround(p.y * ppp)) - r.top);
                       set_placed_rect(hwnd_, r);
                       placed = true;
                     },
                     [&](const viewport::InnerSize& s) {
                       if (!std::isfinite(s.width) || !std::isfinite(s.height)) return;
                       const PixelSize px = client_pixels({s.width, s.height}, host_.pixels_per_point());
                       const RECT outer = outer_for_client(hwnd_, px.width, px.height);
                       RECT r = placed_rect(hwnd_);
                       r.right = r.left + (outer.right - outer.left);
                       r.bottom = r.top + (outer.bottom - outer.top);
                       set_placed_rect(hwnd_, r);
                       placed = true;
                     },
                     [&](const viewport::Close&) {
                       state_.close_pending = true;
                       state_.needs_frame = true;
                     },
                     [&](const viewport::CancelClose&) {
                       state_.close_pending = false;
                       cancelled = true;
                     },
                     [&](const viewport::PixelsPerPoint& p) {
                       host_.set_pixels_per_point(p.value);
                       state_.ppp = host_.pixels_per_point();
                       state_.ppp_commanded = true;
                       state_.needs_frame = true;
                     },
                 },
                 command);
    }
    // Once the frame's commands have all been applied: the editor layout's size and then its position.
    if (placed) fit_to_work_area(hwnd_);
    return cancelled;
  }

  // Swaps caption and frame on or off; the client area keeps its place and size on the screen.
  // A minimised window's client area is the one of the rectangle it is restored to.
  void set_decorations(bool decorated) {
    RECT client = placed_rect(hwnd_);
    const RECT old_frame = frame_of(hwnd_);
    client = {client.left + old_frame.left, client.top + old_frame.top, client.right - old_frame.right,
              client.bottom - old_frame.bottom};
    const LONG_PTR kept = GetWindowLongPtrW(hwnd_, GWL_STYLE) & (WS_VISIBLE | WS_MINIMIZE);
    SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(window_style(decorated)) | kept);
    const RECT frame = frame_of(hwnd_);
    const RECT outer{client.left - frame.left, client.top - frame.top, client.right + frame.right,
                     client.bottom + frame.bottom};
    if (IsIconic(hwnd_)) {
      SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      set_placed_rect(hwnd_, outer);
      return;
    }
    SetWindowPos(hwnd_, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  WindowState& state_;
  HWND hwnd_;
  Renderer& renderer_;
  GuiHost& host_;
  Clock::time_point start_ = Clock::now();
  double last_time_ = 0.0;
  Clock::time_point last_frame_end_;
  bool first_frame_ = true;
  bool visibility_commanded_ = false;
  bool open_ = true;
  bool fonts_refused_ = false;
};

}  // namespace

PixelSize client_pixels(PointF inner_size, float pixels_per_point) {
  auto px = [pixels_per_point](float v) {
    const double scaled = std::round(static_cast<double>(v) * pixels_per_point);
    return static_cast<int>(std::clamp(scaled, 1.0, 32767.0));
  };
  return {px(inner_size.x), px(inner_size.y)};
}

std::jthread preload_opengl_driver() {
  try {
    return std::jthread([] {
      run_thread_body([] {
        // Asking about a pixel format of the screen loads the driver that answers it.
        WindowDc screen(nullptr);
        PIXELFORMATDESCRIPTOR format{};
        if (screen) DescribePixelFormat(screen.get(), 1, sizeof format, &format);
      });
    });
  } catch (const std::system_error&) {
    return {};
  }
}

std::expected<void, std::string> run_native(const std::string& app_name, const WindowOptions& options,
                                            const AppCreator& create_app) {
  WindowState state;
  state.system_ppp = static_cast<float>(GetDpiForSystem()) / USER_DEFAULT_SCREEN_DPI;
  state.ppp = state.system_ppp;
  if (options.pixels_per_point && std::isfinite(*options.pixels_per_point) && *options.pixels_per_point > 0.0f) {
    state.ppp = *options.pixels_per_point;
    state.ppp_commanded = true;
  }
  state.min_inner = options.min_inner_size;
  state.clear_color = options.clear_color;

  UniqueIcon icon = options.icon ? make_icon(*options.icon) : UniqueIcon();
  WindowClass window_class(to_wide(app_name), icon.get());
  if (!window_class.ok()) return std::unexpected(with_reason("Pencere sınıfı kaydedilemedi", window_class.error()));

  const DWORD style = window_style(options.decorations);
  const DWORD ex_style = options.level == WindowLevel::AlwaysOnTop ? WS_EX_TOPMOST : 0;
  const PixelSize client = client_pixels(options.inner_size, state.ppp);
  RECT outer{0, 0, client.width, client.height};
  AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (options.position) {
    x = static_cast<int>(std::lround(options.position->x * state.ppp));
    y = static_cast<int>(std::lround(options.position->y * state.ppp));
  }
  UniqueWindow window(CreateWindowExW(ex_style, window_class.name(), to_wide(options.title).c_str(), style, x, y,
                                      outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), &state));
  if (!window) return std::unexpected(with_reason("Pencere oluşturulamadı", GetLastError()));
  const HWND hwnd = window.get();
  if (icon) {
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.get()));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon.get()));
  }
  DragAcceptFiles(hwnd, TRUE);
  // The window's own monitor may scale differently from the system.
  if (const UINT dpi = GetDpiForWindow(hwnd); dpi != 0 && !state.ppp_commanded) {
    const float ppp = static_cast<float>(dpi) / USER_DEFAULT_SCREEN_DPI;
    if (ppp != state.ppp) {
      state.system_ppp = state.ppp = ppp;
      const PixelSize c = client_pixels(options.inner_size, ppp);
      const RECT r = outer_for_client(hwnd, c.width, c.height);
      SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  fit_to_work_area(hwnd);

  GlContext gl(hwnd);
  if (!gl.ok()) return std::unexpected(with_reason("OpenGL bağlamı oluşturulamadı", gl.error()));

  auto context = std::make_shared<GuiContext>();
  GuiHost host(context, make_gl_texture_backend(gl.texture_limits()), false);
  host.set_pixels_per_point(state.ppp);
  Renderer renderer(hwnd, gl);
  if (!renderer.ok()) return std::unexpected(std::string("OpenGL çizici başlatılamadı"));
  context->set_waker([hwnd] { PostMessageW(hwnd, WM_HOST_WAKE, 0, 0); });
  struct WakerGuard {
    GuiContext& context;
    ~WakerGuard() { context.set_waker({}); }
  } waker_guard{*context};

  Session session(state, hwnd, renderer, host);
  // Goes before the host: a screen reader's later call gets an error, never a host that is gone.
  AccessibleWindow accessible(hwnd, host);
  state.accessible = &accessible;
  struct AccessibleGuard {
    WindowState& state;
    ~AccessibleGuard() { state.accessible = nullptr; }
  } accessible_guard{state};
  {
    std::unique_ptr<App> app = create_app(host);
    check(app != nullptr, "no app");
    state.draw_now = [&session, &app] { session.draw_now(*app); };
    while (session.step(*app)) {
    }
    state.draw_now = nullptr;
    // The app goes first, while the OpenGL context still holds its textures.
  }
  host.shut_down_textures();
  if (session.fonts_refused()) return std::unexpected(std::string("Yazı dokusu grafik sürücüsüne yüklenemedi"));
  return {};
}
