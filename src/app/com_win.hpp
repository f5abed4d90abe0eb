#pragma once
// COM for the scope of one use: an apartment on this thread and references to its objects. Declare the
// apartment before the references, so every object is released while the apartment still stands.
#include <windows.h>
#include <objbase.h>

// One reference to a COM object, released at the end of its scope.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(T* adopted) : object_(adopted) {}
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (object_) object_->Release();
  }
  T** put() { return &object_; }
  T* get() const { return object_; }
  T* operator->() const { return object_; }

 private:
  T* object_ = nullptr;
};

// COM on this thread, apartment-threaded as the dialogs and the imaging component need it, for the scope;
// a thread that had COM already keeps it as it was (a multithreaded apartment serves as well).
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  // COM can be used on this thread.
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};
