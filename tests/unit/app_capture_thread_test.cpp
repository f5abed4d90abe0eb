// The capture thread when the capture itself throws: the thread ends with the message on stderr, the
// hidden window is woken, and its next frame shows the stopped text and the editor. The process carries on.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/capture_flow.hpp"
#include "app/frame_logic.hpp"
#include "app_test_support.hpp"

namespace {

using namespace std::chrono_literals;

TEST(AppCaptureThread, ACaptureThatThrowsShowsTheCaptureStoppedText) {
  struct Case {
    const char* name;
    std::function<CaptureResult(bool)> capturer;
    std::string line;
  };
  const Case cases[] = {
      {"a runtime error", [](bool) -> CaptureResult { throw std::runtime_error("ekran kilitli"); },
       "stopped: ekran kilitli\n"},
      {"no memory", [](bool) -> CaptureResult { throw std::bad_alloc(); },
       std::string("stopped: ") + std::bad_alloc().what() + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f({"p", "--editor-worker"}, [&](FakeDesktop& d) { d.capturer = c.capturer; });
    f.app->image = gradient_picture(3, 3);
    testing::internal::CaptureStderr();
    start_capture(*f.app, f.ctx, false);
    const auto before = f.ctx->repaint_requests();
    f.ctx->take_viewport_commands();
    // Nothing else would draw a frame while the window is hidden: the thread's repaint request must come.
    for (int i = 0; i < 500 && f.ctx->repaint_requests() == before; ++i) std::this_thread::sleep_for(10ms);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_GT(f.ctx->repaint_requests(), before);
    EXPECT_EQ(err, c.line);

    frame_logic(*f.app, f.ctx, FrameInput{}, std::chrono::steady_clock::now());
    EXPECT_FALSE(f.app->capture_rx);
    EXPECT_EQ(f.app->status_text, "Yakalama işlemi durdu");
    EXPECT_EQ(describe(f.ctx->take_viewport_commands()), EDITOR_LAYOUT_SHOWN);
    EXPECT_EQ(f.app->image, gradient_picture(3, 3));
  }
}

}  // namespace
