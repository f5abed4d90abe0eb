// The system's imaging component decodes every picture file from outside: it is kept up to date with
// the system and refuses damaged files with an error code, where a bundled decoder would have to be
// trusted with them.
#include "app/image_decode.hpp"

#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "app/com_win.hpp"
#include "native/text_win.hpp"

namespace {

// The source as a read-only COM stream, which is what the decoders read from. Every position is set
// by a rewind and a skip forward, so it works on any source.
class SourceStream final : public IStream {
 public:
  SourceStream(ImageSource& source, std::uint64_t size) : source_(source), size_(size) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream)) {
      *out = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Read(void* data, ULONG count, ULONG* done) override {
    if (done) *done = 0;
    if (!data) return STG_E_INVALIDPOINTER;
    const std::uint64_t want = pos_ < size_ ? std::min<std::uint64_t>(count, size_ - pos_) : 0;
    const std::size_t got = want ? source_.read({static_cast<std::uint8_t*>(data), std::size_t(want)}) : 0;
    pos_ += got;
    if (done) *done = ULONG(got);
    if (source_.error()) return STG_E_READFAULT;
    return got == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* result) override {
    std::int64_t base = 0;
    if (origin == STREAM_SEEK_CUR) base = std::int64_t(pos_);
    else if (origin == STREAM_SEEK_END) base = std::int64_t(size_);
    else if (origin != STREAM_SEEK_SET) return STG_E_INVALIDFUNCTION;
    const std::int64_t target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    if (std::uint64_t(target) != pos_) {
      source_.rewind();
      source_.skip(std::int64_t(std::min<std::uint64_t>(std::uint64_t(target), size_)));
      if (source_.error()) return STG_E_SEEKERROR;
      pos_ = std::uint64_t(target);
    }
    if (result) result->QuadPart = pos_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = size_;
    stat->grfMode = STGM_READ;
    return S_OK;
  }
  // Read-only: nothing is ever written, resized, locked or copied.
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* done) override {
    if (done) *done = 0;
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  ~SourceStream() = default;
  ImageSource& source_;
  const std::uint64_t size_;
  std::uint64_t pos_ = 0;
  std::atomic<ULONG> references_ = 1;
};

// A read error of the source wins: the decoder's code then only says that its data stopped.
std::string failure(const ImageSource& source, HRESULT result) {
  if (auto error = source.error()) return *error;
  return image_error_text(std::uint32_t(result), system_error_text(static_cast<unsigned long>(result)));
}

}  // namespace

std::expected<RgbaBuffer, std::string> decode_image(ImageSource& source, DecodeReport* report) {
  // The apartment first: every object below is released before it closes.
  const ComApartment com;
  if (!com.usable()) return std::unexpected(failure(source, com.result()));
  ComRef<IWICImagingFactory> factory;
  HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(factory.put()));
  if (FAILED(result)) return std::unexpected(failure(source, result));

  const std::uint64_t size = source.size();
  if (auto error = source.error()) return std::unexpected(*error);
  ComRef<IStream> stream(new SourceStream(source, size));
  ComRef<IWICBitmapDecoder> decoder;
  result = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put());
  if (FAILED(result)) return std::unexpected(failure(source, result));
  ComRef<IWICBitmapFrameDecode> frame;
  result = decoder->GetFrame(0, frame.put());
  if (FAILED(result)) return std::unexpected(failure(source, result));

  // The size decides whether any pixel is decoded at all.
  UINT width = 0, height = 0;
  result = frame->GetSize(&width, &height);
  if (FAILED(result)) return std::unexpected(failure(source, result));
  if (auto allowed = check_image_limits(width, height); !allowed) return std::unexpected(allowed.error());

  if (report) report->decoding_started = true;
  ComRef<IWICFormatConverter> converter;
  result = factory->CreateFormatConverter(converter.put());
  if (SUCCEEDED(result))
    result = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
  if (FAILED(result)) return std::unexpected(failure(source, result));
  RgbaBuffer picture;
  try {
    picture = RgbaBuffer(width, height);
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string(IMAGE_OUT_OF_MEMORY_TEXT));
  }
  // Within the limits a row is at most 80,000 bytes and the picture at most 400,000,000.
  result = converter->CopyPixels(nullptr, width * 4, UINT(picture.pixels.size()), picture.pixels.data());
  if (FAILED(result)) return std::unexpected(failure(source, result));
  return picture;
}
