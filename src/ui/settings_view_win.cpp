/*
 * Draws the settings window as four headed sections (capture, copy, application, updates) and two
 * footer links. Every control reads and writes an `EditorApp` field directly, in the same frame.
 * Changing the capture key re-registers the hotkey straight away, so its result flag is already
 * current when the warnings below the combo are drawn. An update check runs on a detached thread
 * that sends a `Cache` over a channel. While the app holds the receiving end, a check counts as
 * running and the check button is disabled.
 */
#include "ui/settings_view_win.hpp"

#include <array>
#include <string>
#include <system_error>
#include <thread>

#include <imgui.h>

#include "app/picture_actions.hpp"
#include "app/picture_files.hpp"
#include "base/stop.hpp"
#include "ui/view_layout.hpp"
#include "ui/view_widgets_win.hpp"
#include "ui/widgets_win.hpp"
#include "updates/notifier.hpp"
#include "updates/notifier_win.hpp"
#include "updates/version.hpp"

namespace {

// Used for both axes of the item spacing. It is pushed once for the whole view in settings_view.
constexpr float GAP = 12.0f;
// Equals theme::min_widget_height, so check rows line up with the other widgets.
constexpr float CHECK_ROW_HEIGHT = 36.0f;
constexpr float CHECK_BOX_SIDE = 20.0f;
constexpr float KEY_COMBO_WIDTH = 200.0f;
constexpr RgbaColor YELLOW = rgb(0xFFFF00);
// The combo's entries, in this order.
constexpr std::array<CaptureKey, 3> CAPTURE_KEYS{CaptureKey::PrintScreen, CaptureKey::CtrlShift2, CaptureKey::F8};

void heading(const char* text) { label(text, theme::heading_size, theme::text); }

void grey_small(const char* text) { wrapped_label(text, theme::small_size, theme::secondary_text); }
void grey_body(const char* text) { wrapped_label(text, theme::body_size, theme::secondary_text); }

// A yellow warning, which a screen reader reads too.
void warning(const char* id, const char* text) {
  wrapped_label(text, theme::body_size, YELLOW);
  accessible_text(id, text);
}

// Space beyond the usual gap, then the toolkit's separator.
void section_end() {
  // Four points beyond the item spacing before the line.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4.0f);
  ImGui::Separator();
}

// A check box on a row of the widgets' height, its box smaller than the row and centred in it.
void check_box(const char* text, bool& value) {
  // The row is 36 high and the box is 20, so the box sits centred in the row.
  ViewRow row(CHECK_ROW_HEIGHT);
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 text_size = label_size(text, theme::body_size);
  // The reserved width is box, inner spacing and label, so the whole control takes part in the row
  // layout.
  row.place({CHECK_BOX_SIDE + style.ItemInnerSpacing.x + text_size.x, CHECK_BOX_SIDE});
  // The toolkit's check square is font size plus twice the vertical frame padding. At font size 14
  // the padding becomes 3, giving a 20-point box.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {style.FramePadding.x, (CHECK_BOX_SIDE - ImGui::GetFontSize()) / 2.0f});
  ImGui::Checkbox(text, &value);
  tab_stop({AccessibleRole::CheckBox, text, {}, value});
  // Popped before row.end so the padding does not reach later widgets.
  ImGui::PopStyleVar();
  row.end();
}

void capture_key_combo(EditorApp& app) {
  // Kept so that a change made inside the combo can be detected after it closes.
  const CaptureKey before = app.capture_key;
  const std::string closed(capture_key_label(app.capture_key));
  ImGui::SetNextItemWidth(KEY_COMBO_WIDTH);
  if (begin_combo("Alan kısayolu", closed, "Alan kısayolu")) {
    for (CaptureKey key : CAPTURE_KEYS) {
      const std::string name(capture_key_label(key));
      // Assigns only a different key, so picking the current entry again does not re-register the
      // hotkey.
      if (list_entry(name, key == app.capture_key) && key != app.capture_key) app.capture_key = key;
    }
    ImGui::EndCombo();
  }
  // Synchronous: the hotkeys follow before the warnings below are drawn.
  if (app.capture_key != before) {
    app.desktop->set_capture_key(app.service, app.capture_key);
    app.capture_key_ok = app.service.capture_hotkey_ok;
  }
}

void saved_captures(EditorApp& app, GuiHost& host) {
  // With no saved files, not even the header is drawn.
  if (app.saved_captures.empty()) return;
  const char* title = "Terminal için kaydedilen görüntüler";
  const bool open = ImGui::CollapsingHeader(title);
  tab_stop({AccessibleRole::PushButton, title, {}, false, open});
  if (!open) return;
  // The click is only remembered during the loop; the load runs once, after every button has been
  // drawn.
  std::optional<std::filesystem::path> chosen;
  for (std::size_t i = 0; i < app.saved_captures.size(); ++i) {
    // The index is the button id, so two files with the same name stay distinct buttons.
    if (whole_text_button(file_name_text(app.saved_captures[i]), int(i))) chosen = app.saved_captures[i];
  }
  if (chosen) {
    load_image_file(app, *chosen, host.shared_context());
    // Closes the settings so the loaded picture is what shows next.
    app.settings_open = false;
  }
}

void update_block(EditorApp& app, GuiHost& host) {
  const std::string status = update_status_text(app.update_cache);
  wrapped_label(status, theme::body_size, theme::text);
  accessible_text("update-status", status);
  // Notes, link and hint appear only when the cached result names a newer release.
  if (const std::optional<Release> release = newer_release(app.update_cache)) {
    wrapped_label(release->notes, theme::body_size, theme::text);
    hyperlink(download_link_text(), product_page_url(), theme::body_size, *app.desktop);
    grey_small("İndirdiğiniz kurulumu çalıştırın; ayarlarınız korunur.");
  }
  // A receiver still present means a check started by start_update_check has not yet delivered.
  const bool checking = app.update_rx.has_value();
  ImGui::BeginDisabled(checking);
  // One id whatever the label says.
  const bool clicked = ImGui::Button(checking ? "Denetleniyor…###check-now" : "Şimdi denetle###check-now");
  // The screen reader gets the label without the ### id part.
  tab_stop({AccessibleRole::PushButton, checking ? "Denetleniyor…" : "Şimdi denetle"});
  ImGui::EndDisabled();
  // Acted on after EndDisabled, so the disabled scope stays balanced whatever happens.
  if (clicked) start_update_check(app, host.shared_context());
}

}  // namespace

void start_update_check(EditorApp& app, const SharedGuiContext& ctx) {
  // The sender goes to the thread and the receiver is stored in the app, so a new check always
  // replaces the previous receiver.
  auto [sender, receiver] = make_channel<Cache>();
  // A receiving end still there is dropped: its thread's result goes nowhere.
  app.update_rx = std::move(receiver);
  try {
    // Detached: the thread owns the sender and its copy of the context, and nothing joins it.
    std::thread(check_updates_worker, std::move(sender), ctx).detach();
  } catch (const std::system_error&) {
    // Failing to start the thread ends the program through stop.
    stop("failed to spawn thread");
  }
}

void settings_view(EditorApp& app, GuiHost& host) {
  // Popped at the end of the function; the push and pop must stay paired.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {GAP, GAP});

  heading("Yakalama");
  capture_key_combo(app);
  grey_small("Yedek: Ctrl+Shift+2  ·  Tam ekran: Ctrl+Shift+3");
  if (!app.capture_key_ok) warning("capture-key-warning", "Alan kısayolu kullanımda; Parvelin/Windows ile çakışabilir.");
  if (!app.service.backup_hotkey_ok || !app.service.fullscreen_hotkey_ok)
    warning("backup-key-warning", "Yedek veya tam ekran kısayolu başka uygulamada kullanımda.");
  check_box("Fare imlecini görüntüye dahil et", app.cursor);
  section_end();

  heading("Kopyalama");
  check_box("Kopyalayınca seçimi kapat ve önceki pencereye dön", app.hide_after_copy);
  check_box("Resimle birlikte terminal için dosya yolu kopyala", app.terminal);
  grey_body("Normal kopyalama yalnız panoyu kullanır. Dosya yolu seçeneği açıksa PNG yerel Captures klasörüne "
            "kaydedilir.");
  // Dimmed, and keeping its value, while the path is not copied at all.
  ImGui::BeginDisabled(!app.terminal);
  check_box("Dosya yolunu WSL /mnt biçiminde yaz", app.wsl);
  ImGui::EndDisabled();
  grey_body("Claude Code: resmi eklemek için Alt+V.");
  section_end();

  heading("Uygulama");
  // Without a tray icon the option is shown dimmed and keeps its value.
  ImGui::BeginDisabled(!app.service.tray_icon_added);
  check_box("X düğmesiyle kapatınca sistem tepsisine küçült", app.close_to_tray);
  ImGui::EndDisabled();
  // Hides the main window and also closes the settings.
  if (app.service.tray_icon_added && text_button("Sistem tepsisine küçült", false).clicked) {
    app.desktop->show_main_window(false);
    app.settings_open = false;
  }
  grey_small("Windows açılışında başlatma, kurulumdaki isteğe bağlı seçenekle açılır.");
  saved_captures(app, host);
  section_end();

  heading("Güncellemeler");
  check_box("Yeni sürümleri otomatik denetle", app.auto_update_check);
  grey_small("Günde bir kez sürüm bilgisi alınır. Ekran görüntüleriniz gönderilmez.");
  update_block(app, host);

  hyperlink("Tilmo Kesp · İndirme ve sürüm notları", product_page_url(), theme::body_size, *app.desktop);
  // Eight extra points between the two footer links.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 8.0f);
  hyperlink(footer_site_link_text(), web_site_url(), theme::body_size, *app.desktop);

  ImGui::PopStyleVar();
}
