#include "native/clipboard_win.hpp"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "base/stop.hpp"
#include "native/clipboard_payload.hpp"
#include "native/geometry_win.hpp"
#include "native/handles_win.hpp"
#include "native/png_encode.hpp"
#include "native/shared_file.hpp"
#include "native/text_win.hpp"

namespace {

constexpr int open_attempts = 10;
constexpr DWORD open_pause_ms = 20;

std::unexpected<std::string> failure(std::string text) { return std::unexpected(std::move(text)); }

std::string file_error(const std::string& text, const std::filesystem::path& path) {
  return text + " (" + path_text(path) + ")";
}

// Folders first, then the file, created or replaced whole: a write that fails leaves no file (nor a
// cut-off one) under the name.
ClipboardResult write_png_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& png,
                               const FileCalls& calls) {
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return failure(file_error(ec.message(), path.parent_path()));
  }
  return write_file_replacing(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), calls);
}

// Clipboard ownership: closed when this goes out of scope, before the owner window is destroyed (the
// owner is declared first).
class OpenClipboardGuard {
 public:
  OpenClipboardGuard() = default;
  OpenClipboardGuard(const OpenClipboardGuard&) = delete;
  OpenClipboardGuard& operator=(const OpenClipboardGuard&) = delete;
  ~OpenClipboardGuard() {
    if (open_) CloseClipboard();
  }
  bool open(HWND owner) { return open_ = OpenClipboard(owner) != FALSE; }

 private:
  bool open_ = false;
};

// The CF_DIB block and the CF_BITMAP bitmap, made on a thread of their own while the PNG is encoded:
// the DIB in one pass straight into the clipboard's memory, the bitmap from it. What fails is
// reported when its format's turn comes, so the formats placed before it are placed as ever. The error
// texts are constants: that thread allocates nothing it could fail on.
struct PreparedPicture {
  UniqueGlobal dib;
  UniqueGdiObject bitmap;
  std::string_view dib_error, bitmap_error;
  bool finished = false;  // false: the preparation threw, and neither format is there
};

void prepare_picture(const RgbaBuffer& image, PreparedPicture& out) {
  out.dib.reset(GlobalAlloc(GMEM_MOVEABLE, dib_size(image)));
  if (!out.dib) {
    out.dib_error = "Pano belleği ayrılamadı";
    return;
  }
  auto* bytes = static_cast<std::uint8_t*>(GlobalLock(out.dib.get()));
  if (!bytes) {
    out.dib_error = "Pano belleği kilitlenemedi";
    return;
  }
  write_dib(image, bytes);
  BITMAPINFO info{};
  std::memcpy(&info.bmiHeader, bytes, sizeof(BITMAPINFOHEADER));
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  int lines = 0;
  {
    WindowDc screen(nullptr);
    out.bitmap.reset(CreateCompatibleBitmap(screen.get(), width, height));
    if (out.bitmap)
      lines = SetDIBits(screen.get(), static_cast<HBITMAP>(out.bitmap.get()), 0, static_cast<UINT>(height),
                        bytes + sizeof(BITMAPINFOHEADER), &info, DIB_RGB_COLORS);
  }  // the screen DC goes back right here, whatever happened
  GlobalUnlock(out.dib.get());
  if (!out.bitmap || lines != height) {
    out.bitmap.reset();
    out.bitmap_error = "Pano bitmap oluşturulamadı";
  }
}

// The preparation as a thread body: what it throws ends it with its message on stderr and becomes the
// copy's failure at the DIB's turn, never the process's end.
void prepare_picture_guarded(const RgbaBuffer& image, PreparedPicture& out) {
  out.finished = run_thread_body([&] { prepare_picture(image, out); });
}

// Waits for the preparing thread on every way out.
struct JoinOnExit {
  std::thread thread;
  ~JoinOnExit() {
    if (thread.joinable()) thread.join();
  }
};

}  // namespace

ClipboardResult put_clipboard_bytes(std::uint32_t format, std::span<const std::uint8_t> bytes) {
  UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
  if (!block) return failure("Pano belleği ayrılamadı");
  void* target = GlobalLock(block.get());
  if (!target) return failure("Pano belleği kilitlenemedi");
  if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
  GlobalUnlock(block.get());
  if (!SetClipboardData(format, block.get())) return failure("Pano biçimi yazılamadı: " + std::to_string(format));
  block.release();  // the system's now
  return {};
}

bool open_clipboard_retrying(const std::function<bool()>& try_open, const std::function<void()>& pause) {
  for (int attempt = 0; attempt < open_attempts; ++attempt) {
    if (try_open()) return true;
    pause();
  }
  return false;
}

ClipboardResult copy_image_to_clipboard(const RgbaBuffer& image, const std::filesystem::path& path, bool with_file,
                                        bool wsl, const FileCalls& file_calls) {
  // 1. One encoding serves the file and the "PNG" format; meanwhile another thread makes the DIB and
  // the bitmap (or, when no thread can be had, this one does afterwards).
  PreparedPicture prepared;
  JoinOnExit preparing;
  try {
    preparing.thread = std::thread(prepare_picture_guarded, std::cref(image), std::ref(prepared));
  } catch (const std::system_error&) {
  }
  const auto png = encode_png(image);
  if (!png) return failure(png.error());

  // 2. The file comes before the clipboard and stays whatever happens after.
  if (with_file) {
    if (auto written = write_png_file(path, *png, file_calls); !written) return written;
  }

  // The other payloads are made now, so the clipboard is held only while the formats are placed.
  std::vector<std::uint8_t> drop, text;
  try {
    if (with_file) {
      drop = dropfiles_bytes(path);
      text = unicode_text_bytes(quoted_path_text(path, wsl));
    }
  } catch (const std::bad_alloc&) {
    return failure("Pano belleği ayrılamadı");
  }
  if (preparing.thread.joinable())
    preparing.thread.join();
  else
    prepare_picture_guarded(image, prepared);

  // 3. The editor's main window owns the contents when there is one; otherwise a window of our own,
  // never shown, that lives only for this call.
  UniqueWindow temporary_owner;
  HWND owner = find_main_window();
  if (!owner) {
    temporary_owner.reset(CreateWindowExW(0, to_wide("STATIC").c_str(), to_wide("Tilmo Clipboard Probe").c_str(), 0,
                                          0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
    if (!temporary_owner) return failure("Pano sahibi penceresi oluşturulamadı");
    owner = temporary_owner.get();
  }

  // 4. Another application may hold the clipboard for a moment: ten tries, 20 ms apart.
  OpenClipboardGuard clipboard;
  if (!open_clipboard_retrying([&] { return clipboard.open(owner); }, [] { Sleep(open_pause_ms); }))
    return failure("Pano başka bir uygulama tarafından kullanılıyor; yeniden deneyin");

  // 5.-9. From here every return closes the clipboard, then destroys the temporary owner. Nothing placed
  // before a failure is taken back.
  if (!EmptyClipboard()) return failure("Pano temizlenemedi");
  const UINT png_format = RegisterClipboardFormatW(to_wide("PNG").c_str());
  if (png_format == 0) return failure("PNG pano biçimi kaydedilemedi");
  if (auto placed = put_clipboard_bytes(png_format, *png); !placed) return placed;
  if (!prepared.finished) return failure("Pano belleği ayrılamadı");
  if (!prepared.dib_error.empty()) return failure(std::string(prepared.dib_error));
  if (!SetClipboardData(CF_DIB, prepared.dib.get())) return failure("Pano biçimi yazılamadı: 8");
  prepared.dib.release();  // the system's now
  if (!prepared.bitmap_error.empty()) return failure(std::string(prepared.bitmap_error));
  if (!SetClipboardData(CF_BITMAP, prepared.bitmap.get())) return failure("Bitmap panoya yazılamadı");
  prepared.bitmap.release();
  if (with_file) {
    if (auto placed = put_clipboard_bytes(CF_HDROP, drop); !placed) return placed;
    if (auto placed = put_clipboard_bytes(CF_UNICODETEXT, text); !placed) return placed;
  }
  return {};  // 10. clipboard closed, then the temporary owner destroyed, by the guards
}
