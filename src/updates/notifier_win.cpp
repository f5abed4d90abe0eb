#include "updates/notifier_win.hpp"

#include <windows.h>

#include <chrono>
#include <thread>
#include <utility>

#include "base/stop.hpp"
#include "service/find_service_window_win.hpp"
#include "updates/check_win.hpp"
#include "updates/version.hpp"

NotifierHooks system_notifier_hooks() {
  NotifierHooks hooks;
  hooks.load_settings = [] { return load_settings(); };
  hooks.load_cache = [] { return load_cache(); };
  hooks.now = [] { return unix_now(); };
  hooks.check_for_update = [] { return check_for_update(); };
  hooks.save_cache = [](const Cache& cache) { save_cache(cache); };
  hooks.announce = [] { notify_update_ready(); };
  hooks.sleep = [](std::chrono::seconds period) { std::this_thread::sleep_for(period); };
  return hooks;
}

void update_notifier_pass() { notifier_pass(system_notifier_hooks()); }

void update_notifier_loop() { notifier_loop(system_notifier_hooks()); }

void notifier_loop(const NotifierHooks& hooks) {
  // The sleep follows the pass, so a long check comes on top of the hour. What a pass throws is caught
  // with that pass (its message written as a thread body writes it): one bad hour must not end the
  // checks of every later one.
  while (true) {
    run_thread_body([&] { notifier_pass(hooks); });
    hooks.sleep(std::chrono::seconds(notifier_sleep_seconds));
  }
}

void notify_update_ready() {
  if (HWND window = find_service_window(false, false, 0)) PostMessageW(window, WM_UPDATE_READY, 0, 0);
}

void check_updates_worker(Sender<Cache> sender, SharedGuiContext gui) {
  {
    // A stop drops the sender unsent: the editor then finds the channel closed.
    Sender<Cache> tx = std::move(sender);
    run_thread_body([&] { tx.send(check_for_update()); });
  }
  // Whether or not anything was sent, so the editor's next frame looks at the channel.
  if (gui) gui->request_repaint();
}
