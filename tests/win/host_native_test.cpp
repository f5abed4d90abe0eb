// The native window host under Wine: the idle loop, viewport commands, the close request, dropped files,
// the copy command, pointer input through the window procedure, textures and the cursor.
#include <windows.h>
#include <shlobj.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <imgui.h>

#include "native/text_win.hpp"
#include "host/input_readers.hpp"
#include "host/native_window_win.hpp"
#include "ui/widgets_win.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* APP_NAME = "TkUiHostTest";

HWND test_window() { return FindWindowW(to_wide(APP_NAME).c_str(), nullptr); }

// Runs `script` once per frame inside a full-window ImGui window; the script ends the run by sending Close.
// A watchdog closes the window after 20 s so a broken loop fails the test instead of hanging it.
class ScriptedApp : public App {
 public:
  using Script = std::function<void(GuiHost&, int frame)>;
  explicit ScriptedApp(Script script) : script_(std::move(script)) {}
  void frame_ui(GuiHost& host) override {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({host.screen_rect().width(), host.screen_rect().height()});
    ImGui::Begin("root", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    script_(host, frame_++);
    ImGui::End();
  }

 private:
  Script script_;
  int frame_ = 0;
};

// Runs `script` once per frame with nothing drawn around it: a frame in which it draws nothing has no view.
class BareApp : public App {
 public:
  explicit BareApp(ScriptedApp::Script script) : script_(std::move(script)) {}
  void frame_ui(GuiHost& host) override { script_(host, frame_++); }

 private:
  ScriptedApp::Script script_;
  int frame_ = 0;
};

std::expected<void, std::string> run_script(WindowOptions options, ScriptedApp::Script script, bool bare = false) {
  std::atomic<bool> done = false;
  std::thread watchdog;
  auto result = run_native(APP_NAME, options, [&](GuiHost& host) -> std::unique_ptr<App> {
    watchdog = std::thread([&done, context = host.shared_context()] {
      for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(100ms);
      if (!done) {
        context->send_viewport_command(viewport::Close{});
        context->request_repaint();
      }
    });
    if (bare) return std::make_unique<BareApp>(std::move(script));
    return std::make_unique<ScriptedApp>(std::move(script));
  });
  done = true;
  if (watchdog.joinable()) watchdog.join();
  return result;
}

WindowOptions small_window() {
  WindowOptions o;
  o.title = "Tilmo Kesp host test";
  o.inner_size = {400, 300};
  o.position = PointF{40, 40};
  return o;
}

void close(GuiHost& host) { host.context().send_viewport_command(viewport::Close{}); }

TEST(NativeWindow, IdleLoopSleepsAndWakesForDelayedAndCrossThreadRepaints) {
  std::vector<Clock::time_point> frames;
  Clock::time_point asked, woken_at;
  std::thread other;
  int phase = 0;
  auto result = run_script(small_window(), [&](GuiHost& host, int) {
    const auto now = Clock::now();
    frames.push_back(now);
    if (phase == 0 && frames.size() == 1) {
      asked = now;
      host.context().request_repaint_after(600ms);
      phase = 1;
    } else if (phase == 1 && now - asked >= 600ms) {
      // The delayed repaint came due. Now another thread asks, after a pause.
      woken_at = now;
      phase = 2;
      other = std::thread([context = host.shared_context()] {
        std::this_thread::sleep_for(400ms);
        context->request_repaint();
      });
    } else if (phase == 2 && now - woken_at >= 400ms) {
      phase = 3;
      close(host);
    }
  });
  if (other.joinable()) other.join();
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(phase, 3);
  // Between the start-up frames and each wake-up the loop drew nothing.
  auto frames_between = [&](Clock::time_point from, Clock::time_point to) {
    return std::count_if(frames.begin(), frames.end(), [&](auto t) { return t > from && t < to; });
  };
  EXPECT_EQ(frames_between(asked + 300ms, asked + 600ms), 0);
  EXPECT_EQ(frames_between(woken_at + 50ms, woken_at + 400ms), 0);
  EXPECT_LT(frames.size(), 40u);
}

// After a click whose result a widget shows only in the next frame, the loop draws that frame and one
// more without any input, then nothing; a frame that changes every time stops at the frame rule's bound.
TEST(NativeWindow, AClicksLateResultIsDrawnWithoutInputAndThenTheLoopRests) {
  struct Run {
    bool changing;  // draws its frame number: never settles
    std::vector<Clock::time_point> frames;
    bool clicked = false;
    bool shown_before_close = false;
    Clock::time_point clicked_at;
  };
  for (bool changing : {false, true}) {
    Run run{changing, {}};
    std::atomic<bool> closing = false;
    std::thread closer;
    auto result = run_script(small_window(), [&](GuiHost& host, int frame) {
      run.frames.push_back(Clock::now());
      if (run.changing) ImGui::Text("%d", frame);
      if (run.clicked) {
        ImGui::TextUnformatted("clicked");
        if (!closing) run.shown_before_close = true;
      }
      if (interact("area", host.screen_rect()).clicked && !run.clicked) {
        run.clicked = true;
        run.clicked_at = Clock::now();
        closer = std::thread([&closing, context = host.shared_context()] {
          std::this_thread::sleep_for(1500ms);
          closing = true;
          context->send_viewport_command(viewport::Close{});
        });
      }
      if (frame == 1) {
        PostMessageW(test_window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 60));
        PostMessageW(test_window(), WM_LBUTTONUP, 0, MAKELPARAM(60, 60));
      }
    });
    if (closer.joinable()) closer.join();
    ASSERT_TRUE(result) << result.error();
    ASSERT_TRUE(run.clicked) << changing;
    EXPECT_TRUE(run.shown_before_close) << changing;
    const auto after_click = std::count_if(run.frames.begin(), run.frames.end(), [&](auto t) { return t > run.clicked_at; });
    EXPECT_GE(after_click, 2) << changing;  // the result, and the frame that found nothing new
    // At most the rule's bound, plus the close's frame and a frame or two the window's own messages ask
    // for (a paint, the pointer leaving).
    EXPECT_LE(after_click, FrameSettle::MAX_SETTLE_FRAMES + 3) << changing;
    const auto late = std::count_if(run.frames.begin(), run.frames.end(), [&](auto t) {
      return t > run.clicked_at + 700ms && t < run.clicked_at + 1500ms;
    });
    EXPECT_EQ(late, 0) << changing;  // resting, with no timer of its own
  }
}

RECT client_screen_rect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST(NativeWindow, ViewportCommandsApplyInOrder) {
  struct Seen {
    RECT client;
    LONG_PTR style, ex_style;
    bool visible;
    float ppp;
    RectF screen;
  };
  std::vector<Seen> seen;
  int step = 0;
  auto result = run_script(small_window(), [&](GuiHost& host, int frame) {
    HWND hwnd = test_window();
    GuiContext& ctx = host.context();
    if (frame == 0) return;
    seen.push_back({client_screen_rect(hwnd), GetWindowLongPtrW(hwnd, GWL_STYLE), GetWindowLongPtrW(hwnd, GWL_EXSTYLE),
                    IsWindowVisible(hwnd) != FALSE, host.pixels_per_point(), host.screen_rect()});
    switch (step++) {
      case 0:
        // The scale comes first, so the size and position after it are taken at two pixels per point.
        ctx.send_viewport_command(viewport::PixelsPerPoint{2.0f});
        ctx.send_viewport_command(viewport::Decorations{false});
        ctx.send_viewport_command(viewport::AlwaysOnTop{true});
        ctx.send_viewport_command(viewport::OuterPosition{10, 20});
        ctx.send_viewport_command(viewport::InnerSize{300, 200});
        break;
      case 1:
        ctx.send_viewport_command(viewport::PixelsPerPoint{1.0f});
        ctx.send_viewport_command(viewport::InnerSize{500, 300});
        ctx.send_viewport_command(viewport::InnerSize{640, 480});
        ctx.send_viewport_command(viewport::Decorations{true});
        ctx.send_viewport_command(viewport::AlwaysOnTop{false});
        ctx.send_viewport_command(viewport::Visible{false});
        break;
      case 2:
        ctx.send_viewport_command(viewport::Visible{true});
        ctx.send_viewport_command(viewport::Focus{});
        break;
      case 3: close(host); break;
      default: break;
    }
  });
  ASSERT_TRUE(result) << result.error();
  ASSERT_GE(seen.size(), 4u);
  // After step 0: borderless, topmost, client 600 x 400 pixels at (20, 40).
  EXPECT_EQ(seen[1].ppp, 2.0f);
  EXPECT_EQ(seen[1].screen, (RectF{0, 0, 300, 200}));
  EXPECT_EQ(seen[1].client.left, 20);
  EXPECT_EQ(seen[1].client.top, 40);
  EXPECT_EQ(seen[1].client.right - seen[1].client.left, 600);
  EXPECT_EQ(seen[1].client.bottom - seen[1].client.top, 400);
  EXPECT_FALSE(seen[1].style & WS_CAPTION);
  EXPECT_TRUE(seen[1].style & WS_POPUP);
  EXPECT_TRUE(seen[1].ex_style & WS_EX_TOPMOST);
  // After step 1: the last size wins; decorated again, normal level, hidden.
  EXPECT_EQ(seen[2].ppp, 1.0f);
  EXPECT_EQ(seen[2].client.right - seen[2].client.left, 640);
  EXPECT_EQ(seen[2].client.bottom - seen[2].client.top, 480);
  EXPECT_EQ(seen[2].screen, (RectF{0, 0, 640, 480}));
  EXPECT_TRUE(seen[2].style & WS_CAPTION);
  EXPECT_FALSE(seen[2].ex_style & WS_EX_TOPMOST);
  EXPECT_FALSE(seen[2].visible);
  // The decorations came back around the same client area.
  EXPECT_EQ(seen[2].client.left, 20);
  EXPECT_EQ(seen[2].client.top, 40);
  EXPECT_TRUE(seen[3].visible);
}

TEST(NativeWindow, OptionsGiveTheFirstWindow) {
  WindowOptions o = small_window();
  o.decorations = false;
  o.level = WindowLevel::AlwaysOnTop;
  o.position = PointF{0, 0};
  o.inner_size = {500, 260};
  o.min_inner_size = PointF{450, 250};
  RgbaBuffer icon(64, 64);
  for (std::size_t i = 0; i < icon.pixels.size(); i += 4) icon.pixels[i] = icon.pixels[i + 3] = 255;
  o.icon = icon;
  RECT client{};
  LONG_PTR style = 0, ex = 0;
  HICON big = nullptr;
  wchar_t title[64] = {};
  MINMAXINFO limits{};
  auto result = run_script(o, [&](GuiHost& host, int frame) {
    if (frame != 1) return;
    HWND hwnd = test_window();
    client = client_screen_rect(hwnd);
    style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    big = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
    GetWindowTextW(hwnd, title, 64);
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    close(host);
  });
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, 500);
  EXPECT_EQ(client.bottom, 260);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_NE(big, nullptr);
  EXPECT_STREQ(title, L"Tilmo Kesp host test");
  EXPECT_EQ(limits.ptMinTrackSize.x, 450);  // a popup's outer rectangle is its client area
  EXPECT_EQ(limits.ptMinTrackSize.y, 250);
}

TEST(NativeWindow, CloseRequestIsAFrameFlagThatCancelCloseStops) {
  std::vector<int> close_frames;
  int closes = 0;
  auto result = run_script(small_window(), [&](GuiHost& host, int frame) {
    if (close_requested(host.input())) {
      close_frames.push_back(frame);
      // The first request (the title bar's button) is refused; the second (a Close command) goes ahead.
      if (++closes == 1) host.context().send_viewport_command(viewport::CancelClose{});
      return;
    }
    if (frame == 1) PostMessageW(test_window(), WM_CLOSE, 0, 0);
    if (closes == 1 && frame > close_frames.back() + 2) close(host);
    host.context().request_repaint();
  });
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(close_frames.size(), 2u);
  EXPECT_EQ(close_frames[1], close_frames[0] + 4);  // the Close command's request comes in the next frame
  EXPECT_EQ(test_window(), nullptr);
}

// A DROPFILES block in global memory, as the shell hands it to WM_DROPFILES.
HGLOBAL make_drop(const std::vector<std::wstring>& paths) {
  std::size_t chars = 1;
  for (const auto& p : paths) chars += p.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(drop + 1);
  for (const auto& p : paths) {
    std::memcpy(out, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
    out += p.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

TEST(NativeWindow, DroppedFilesBecomeInputOfOneFrame) {
  std::vector<std::vector<std::string>> drops;
  auto result = run_script(small_window(), [&](GuiHost& host, int frame) {
    if (!host.input().dropped_files.empty()) drops.push_back(host.input().dropped_files);
    if (frame == 1) PostMessageW(test_window(), WM_DROPFILES, reinterpret_cast<WPARAM>(make_drop({L"C:\\resimler\\ğüş.png", L"C:\\b.jpg"})), 0);
    if (!drops.empty()) close(host);
  });
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0], (std::vector<std::string>{"C:\\resimler\\ğüş.png", "C:\\b.jpg"}));
}

void send_keys(std::initializer_list<std::pair<WORD, bool>> keys) {
  std::vector<INPUT> inputs;
  for (const auto& [vk, down] : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST(NativeWindow, CtrlCIsTheCopyCommand) {
  bool copy_event = false, copy = false, plain_c_copies = false;
  int sent_at = -1;
  auto result = run_script(small_window(), [&](GuiHost& host, int frame) {
    for (const InputEvent& e : host.input().events) copy_event |= std::holds_alternative<input::Copy>(e);
    copy |= copy_requested(host.input());
    if (frame == 1) {
      host.context().send_viewport_command(viewport::Focus{});
    } else if (frame == 3) {
      send_keys({{'C', true}, {'C', false}});  // C alone copies nothing
    } else if (frame == 6) {
      plain_c_copies = copy;
      send_keys({{VK_CONTROL, true}, {'C', true}, {'C', false}, {VK_CONTROL, false}});
      sent_at = frame;
    }
    if ((copy_event && copy) || (sent_at >= 0 && frame > sent_at + 30)) close(host);
    host.context().request_repaint();
  });
  ASSERT_TRUE(result) << result.error();
  EXPECT_FALSE(plain_c_copies);
  EXPECT_TRUE(copy_event);
  EXPECT_TRUE(copy);
}

LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

// Pointer messages through the window procedure give the same drag signals as the headless runner.
TEST(NativeWindow, PointerMessagesGiveDragAndClickSignals) {
  std::vector<DragResponse> seen;
  bool posted = false;
  auto result = run_script(small_window(), [&](GuiHost& host, int frame) {
    const DragResponse r = interact("area", host.screen_rect());
    if (r.drag_started || r.dragged || r.drag_stopped || r.clicked || r.pointer_down_on) seen.push_back(r);
    if (frame == 1 && !posted) {
      posted = true;
      HWND w = test_window();
      PostMessageW(w, WM_MOUSEMOVE, 0, at(100, 100));
      PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at(100, 100));
      PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, at(180, 150));
      PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, at(250, 200));
      PostMessageW(w, WM_LBUTTONUP, 0, at(250, 200));
      PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at(250, 200));
      PostMessageW(w, WM_LBUTTONUP, 0, at(251, 201));
    }
    if (!seen.empty() && seen.back().clicked) close(host);
  });
  ASSERT_TRUE(result) << result.error();
  std::vector<DragResponse> starts, stops, clicks;
  for (const auto& r : seen) {
    if (r.drag_started) starts.push_back(r);
    if (r.drag_stopped) stops.push_back(r);
    if (r.clicked) clicks.push_back(r);
  }
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].press_origin, (PointF{100, 100}));
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].pointer, (PointF{250, 200}));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].press_origin, (PointF{250, 200}));
}

TEST(NativeWindow, TexturesUploadReplaceShareAndFree) {
  RgbaBuffer a(2, 2);
  for (std::size_t i = 0; i < a.pixels.size(); ++i) a.pixels[i] = static_cast<std::uint8_t>(i * 15);
  RgbaBuffer b(3, 1);
  for (std::size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = static_cast<std::uint8_t>(200 - i);
  std::vector<std::uint8_t> read_a, read_b;
  GLint min_filter = 0, mag_filter = 0;
  GLuint name = 0;
  bool alive_with_second = false, alive_after_drop = true;
  std::optional<TextureHandle> first, second;
  auto read = [](GLuint n, int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    glBindTexture(GL_TEXTURE_2D, n);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  };
  auto result = run_script(small_window(), [&](GuiHost& host, int frame) {
    switch (frame) {
      case 1:
        first = host.load_texture(a);
        name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(first->id()));
        read_a = read(name, 2, 2);
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
        second = first;  // the overlay's handle
        second->set(b);  // replaced in place through either handle
        read_b = read(name, 3, 1);
        ImGui::GetWindowDrawList()->AddImage(second->id(), {0, 0}, {100, 100});
        first.reset();
        host.context().request_repaint();
        break;
      case 2:
        alive_with_second = glIsTexture(name) == GL_TRUE;
        ImGui::GetWindowDrawList()->AddImage(second->id(), {0, 0}, {100, 100});
        second.reset();  // dropped while this frame still draws it: it goes after the frame
        host.context().request_repaint();
        break;
      case 3:
        alive_after_drop = glIsTexture(name) == GL_TRUE;
        close(host);
        break;
      default: break;
    }
  });
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(read_a, a.pixels);
  EXPECT_EQ(read_b, b.pixels);
  EXPECT_EQ(min_filter, GL_LINEAR);
  EXPECT_EQ(mag_filter, GL_LINEAR);
  EXPECT_TRUE(alive_with_second);
  EXPECT_FALSE(alive_after_drop);
}

TEST(NativeWindow, CursorSetThroughTheHostShowsOverTheWindow) {
  std::vector<HCURSOR> shown;
  auto result = run_script(small_window(), [&](GuiHost& host, int frame) {
    HWND w = test_window();
    if (frame == 1) {
      host.context().send_viewport_command(viewport::Focus{});
      RECT r = client_screen_rect(w);
      SetCursorPos(r.left + 50, r.top + 50);
    }
    if (frame >= 2 && frame < 6) host.set_cursor(frame < 4 ? Cursor::Crosshair : Cursor::ResizeNwSe);
    if (frame >= 3 && frame <= 6) shown.push_back(GetCursor());
    if (frame == 7) close(host);
    host.context().request_repaint();
  });
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], LoadCursorW(nullptr, IDC_CROSS));
  EXPECT_EQ(shown[2], LoadCursorW(nullptr, IDC_SIZENWSE));
}

// The window's whole picture in one colour, as a view that covers it would draw.
void fill(GuiHost& host, ImU32 colour) {
  ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, {host.screen_rect().width(), host.screen_rect().height()}, colour);
}

// What the screen shows of the window: the middle pixel of its client area, read from the screen, as
// 0xRRGGBB.
std::uint32_t shown_colour() {
  const RECT r = client_screen_rect(test_window());
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ReleaseDC(nullptr, screen);
  return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// A frame that drew no view (the root view ends such a frame after Enter on the overlay) is not presented:
// the screen keeps the last picture, never the bare clear colour, until a frame with a view. The frame
// after the window was shown again is presented whatever it drew.
TEST(NativeWindow, AFrameWithoutAViewLeavesTheLastPictureOnScreen) {
  constexpr ImU32 RED = IM_COL32(200, 30, 40, 255), GREEN = IM_COL32(20, 180, 60, 255);
  std::vector<std::uint32_t> shown;  // at the start of frames 3 to 7
  std::vector<std::uint64_t> presented;
  auto result = run_script(
      small_window(),
      [&](GuiHost& host, int frame) {
        presented.push_back(host.presented_frames());
        if (frame >= 3 && frame <= 7) shown.push_back(shown_colour());
        switch (frame) {
          case 3: break;  // no view
          case 4: fill(host, GREEN); break;
          case 5:
            // Hidden and shown again after this frame (as after a dialog): the next frame is presented,
            // view or not.
            fill(host, GREEN);
            host.context().send_viewport_command(viewport::Visible{false});
            host.context().send_viewport_command(viewport::Visible{true});
            break;
          case 6: break;  // no view, but the first frame since the window was shown
          case 7: close(host); break;
          default: fill(host, RED); break;
        }
        host.context().request_repaint();
      },
      true);
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], 0xC81E28u);  // frame 2's picture
  EXPECT_EQ(shown[1], 0xC81E28u) << "the bare frame 3 reached the screen";
  EXPECT_EQ(shown[2], 0x14B43Cu);
  ASSERT_GE(presented.size(), 8u);  // and the close's own frame
  EXPECT_EQ(presented[4] - presented[3], 0u);  // frame 3
  EXPECT_EQ(presented[5] - presented[4], 1u);  // frame 4
  EXPECT_EQ(presented[7] - presented[6], 1u);  // frame 6, after the window was shown again
}

// A frame only the frame rule asks for is not drawn while nobody can see it, and the window shown again
// draws a frame of its own with no input and no request.
TEST(NativeWindow, NoSettleFrameWhileHiddenOrMinimisedAndAFrameWhenShownAgain) {
  for (const int hide : {SW_HIDE, SW_MINIMIZE}) {
    SCOPED_TRACE(hide == SW_HIDE ? "hidden" : "minimised");
    std::vector<Clock::time_point> frames, input_free;
    Clock::time_point hidden_at, shown_at;
    std::thread other;
    auto result = run_script(small_window(), [&](GuiHost& host, int frame) {
      frames.push_back(Clock::now());
      // (Hiding takes the focus away, and that input gets its frame.)
      if (host.input().events.empty()) input_free.push_back(frames.back());
      ImGui::Text("%d", frame);  // never settles: the rule would draw its whole bound
      if (frame == 2) {
        ShowWindow(test_window(), hide);
        hidden_at = Clock::now();
        other = std::thread([&shown_at, hide, context = host.shared_context()] {
          std::this_thread::sleep_for(600ms);
          shown_at = Clock::now();
          // From another thread this is a sent message, served while the loop waits.
          ShowWindow(test_window(), hide == SW_HIDE ? SW_SHOW : SW_RESTORE);
          std::this_thread::sleep_for(700ms);
          context->send_viewport_command(viewport::Close{});
          context->request_repaint();
        });
      }
    });
    if (other.joinable()) other.join();
    ASSERT_TRUE(result) << result.error();
    ASSERT_NE(shown_at, Clock::time_point{});
    const auto between =
        std::count_if(input_free.begin(), input_free.end(), [&](auto t) { return t > hidden_at && t < shown_at; });
    EXPECT_EQ(between, 0);
    const auto after = std::count_if(frames.begin(), frames.end(), [&](auto t) { return t > shown_at && t < shown_at + 500ms; });
    EXPECT_GE(after, 1);
  }
}

// While input keeps coming faster than a frame's pause, every frame is the input's own: the frame rule
// adds none between them; once it stops, the rule's frames follow.
TEST(NativeWindow, TheFrameRuleGivesWayToInput) {
  std::vector<bool> input_free;  // per frame during the stream
  std::atomic<bool> streaming = false, stream_done = false;
  std::thread stream;
  int after_stream = 0;
  auto result = run_script(small_window(), [&](GuiHost& host, int frame) {
    ImGui::Text("%d", frame);  // never settles
    if (streaming) input_free.push_back(host.input().events.empty());
    if (stream_done) ++after_stream;
    if (frame == 1) {
      streaming = true;
      stream = std::thread([&] {
        HWND w = test_window();
        for (int i = 0; i < 100; ++i) {
          PostMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(20 + i % 200, 40));
          std::this_thread::sleep_for(4ms);
        }
        streaming = false;
        stream_done = true;
      });
    }
    if (after_stream == FrameSettle::MAX_SETTLE_FRAMES) {
      close(host);
      host.context().request_repaint();
    }
  });
  if (stream.joinable()) stream.join();
  ASSERT_TRUE(result) << result.error();
  ASSERT_GT(input_free.size(), 10u);
  // The last frame or two of the stream may fall after its last move.
  const auto free_frames = std::count(input_free.begin(), input_free.end() - 2, true);
  EXPECT_EQ(free_frames, 0);
  EXPECT_GE(after_stream, FrameSettle::MAX_SETTLE_FRAMES);  // the rule's frames came once it stopped
}

}  // namespace
