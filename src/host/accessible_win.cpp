/*
 * Serves the window's client area to Active Accessibility clients. AccessibleWindow::answer
 * handles a request for OBJID_CLIENT: it joins a single-threaded apartment on first use, creates
 * one AccessibleServer and returns it through LresultFromObject. The server answers every
 * IAccessible query from the host's AccessibleTree snapshot. It resolves each VARIANT child
 * argument through target, which also checks that the host is still connected and that the call
 * runs on the creating thread. Child ids are the tree's own ids, and CHILDID_SELF stands for the
 * client area itself. raise_events turns a commit's changes into WinEvents, and the destructor
 * disconnects the server so that later calls fail instead of reaching the host.
 */
#include "host/accessible_win.hpp"

#include <objbase.h>
#include <oleacc.h>

#include <atomic>
#include <cmath>
#include <new>
#include <string>

#include "native/text_win.hpp"

namespace {

// From the header's declaration: in a static link the import library's IID_IAccessible is a jump thunk.
const IID ACCESSIBLE_IID = __uuidof(IAccessible);
// The name of every default action: a press, as a click or Space makes it.
constexpr const char* PRESS_ACTION = "Bas";

// Each role maps to one standard role; a value outside the enum falls through to the client role.
LONG msaa_role(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::CheckBox: return ROLE_SYSTEM_CHECKBUTTON;
    case AccessibleRole::ComboBox: return ROLE_SYSTEM_COMBOBOX;
    case AccessibleRole::Link: return ROLE_SYSTEM_LINK;
    case AccessibleRole::ListItem: return ROLE_SYSTEM_LISTITEM;
    case AccessibleRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::Slider: return ROLE_SYSTEM_SLIDER;
    case AccessibleRole::TextField: return ROLE_SYSTEM_TEXT;
  }
  return ROLE_SYSTEM_CLIENT;
}

// State bits come from the widget's flags. Example: a disabled, checked list item gives
// UNAVAILABLE | SELECTED, without FOCUSABLE or SELECTABLE. Expanded adds a bit only when the
// optional holds a value, so a widget that never opens reports neither EXPANDED nor COLLAPSED.
LONG msaa_state(const AccessibleWidget& w) {
  LONG state = 0;
  if (w.disabled) state |= STATE_SYSTEM_UNAVAILABLE;
  if (accessible_focusable(w)) state |= STATE_SYSTEM_FOCUSABLE;
  if (w.focused) state |= STATE_SYSTEM_FOCUSED;
  if (w.offscreen) state |= STATE_SYSTEM_OFFSCREEN;
  if (w.checked) state |= w.role == AccessibleRole::ListItem ? STATE_SYSTEM_SELECTED : STATE_SYSTEM_CHECKED;
  if (w.role == AccessibleRole::ListItem && !w.disabled) state |= STATE_SYSTEM_SELECTABLE;
  if (w.role == AccessibleRole::Link) state |= STATE_SYSTEM_LINKED;
  if (w.expanded) state |= *w.expanded ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
  return state;
}

// A new BSTR, or nothing (S_FALSE) for an empty text.
HRESULT text_answer(const std::string& text, BSTR* out) {
  *out = nullptr;
  // An empty text yields a null BSTR with S_FALSE, so the client sees no text rather than an empty
  // string.
  if (text.empty()) return S_FALSE;
  const std::wstring wide = to_wide(text);
  *out = SysAllocString(wide.c_str());
  // A null result from SysAllocString is reported as E_OUTOFMEMORY.
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The object itself. Its host pointer is cleared when the window goes (disconnect); every call then fails.
class AccessibleServer final : public IAccessible {
 public:
  // thread_ records the creating thread, which usable compares every call against.
  AccessibleServer(HWND hwnd, GuiHost& host) : hwnd_(hwnd), host_(&host), thread_(GetCurrentThreadId()) {}

  // This only clears the host pointer; from then on, every method that goes through usable returns
  // CO_E_OBJNOTCONNECTED.
  void disconnect() { host_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // IDispatch and IUnknown are answered with the same pointer, since IAccessible derives from
    // both; each successful query adds a reference the caller must release.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, ACCESSIBLE_IID)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  // The last release deletes the object; the atomic count keeps increments and decrements from
  // different threads from being lost.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: not offered; MSAA clients call the interface's methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (const HRESULT hr = usable(); FAILED(hr)) return hr;
    // The window's own object (frame and title bar), as the system makes it.
    if (FAILED(AccessibleObjectFromWindow(hwnd_, DWORD(OBJID_WINDOW), IID_IDispatch, reinterpret_cast<void**>(parent))))
      *parent = nullptr;
    // A failed lookup leaves *parent null, so any error from AccessibleObjectFromWindow becomes
    // S_FALSE here.
    return *parent ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    if (const HRESULT hr = usable(); FAILED(hr)) return hr;
    *count = LONG(tree().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    const Target t = target(child);
    // target has already turned an unknown child into E_INVALIDARG, so a null widget here means
    // CHILDID_SELF, which also gets E_INVALIDARG.
    if (FAILED(t.hr)) return t.hr;
    // The widgets are simple elements of this object, not objects of their own.
    return t.widget ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    const Target t = target(child);
    if (FAILED(t.hr)) return t.hr;
    // guarded turns a failed allocation during conversion into E_OUTOFMEMORY instead of an
    // exception crossing the COM boundary.
    if (t.widget) return guarded([&] { return text_answer(t.widget->name, name); });
    return guarded([&] {
      // The buffer holds length + 1 for the terminating null, then is cut to the count actually
      // copied. Example: title "Ab" gives length 2, a buffer of 3 and a final size of 2; a title
      // that shrank between the calls just gives a shorter string.
      const int length = GetWindowTextLengthW(hwnd_);
      std::wstring title(std::size_t(length) + 1, L'\0');
      title.resize(std::size_t(GetWindowTextW(hwnd_, title.data(), length + 1)));
      return text_answer(to_utf8(title), name);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    const Target t = target(child);
    if (FAILED(t.hr)) return t.hr;
    // The client area itself has no value.
    if (!t.widget) return S_FALSE;
    return guarded([&] { return text_answer(t.widget->value, value); });
  }
  // Description, help and keyboard shortcut are never offered; a valid target answers S_FALSE.
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override { return no_text(child, out); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    VariantInit(role);
    const Target t = target(child);
    if (FAILED(t.hr)) return t.hr;
    role->vt = VT_I4;
    // The client area itself reports the client role.
    role->lVal = t.widget ? msaa_role(t.widget->role) : ROLE_SYSTEM_CLIENT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    VariantInit(state);
    const Target t = target(child);
    if (FAILED(t.hr)) return t.hr;
    state->vt = VT_I4;
    if (t.widget) {
      state->lVal = msaa_state(*t.widget);
    } else {
      // The client area is always focusable, focused only while the window has the keyboard focus,
      // and invisible while the window is hidden.
      state->lVal = STATE_SYSTEM_FOCUSABLE | (GetFocus() == hwnd_ ? STATE_SYSTEM_FOCUSED : 0);
      if (!IsWindowVisible(hwnd_)) state->lVal |= STATE_SYSTEM_INVISIBLE;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return no_text(child, out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    const Target t = target(child);
    return FAILED(t.hr) ? t.hr : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override { return no_text(child, out); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) return E_POINTER;
    VariantInit(focus);
    if (const HRESULT hr = usable(); FAILED(hr)) return hr;
    // A focused widget takes precedence over the window; without one, the object itself is
    // reported only when the window holds the focus, and otherwise S_FALSE leaves the variant
    // VT_EMPTY.
    if (const std::optional<std::int32_t> child = tree().focused_child()) {
      focus->vt = VT_I4;
      focus->lVal = *child;
      return S_OK;
    }
    if (GetFocus() != hwnd_) return S_FALSE;
    focus->vt = VT_I4;
    focus->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) return E_POINTER;
    VariantInit(selection);
    if (const HRESULT hr = usable(); FAILED(hr)) return hr;
    // No selection is ever reported.
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    const Target t = target(child);
    if (FAILED(t.hr)) return t.hr;
    // Only pressable widgets have a default action; the client area itself has none.
    if (!t.widget || !accessible_pressable(*t.widget)) return S_FALSE;
    return guarded([&] { return text_answer(PRESS_ACTION, action); });
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT child) override {
    const Target t = target(child);
    // Selection is not supported: a valid target gets DISP_E_MEMBERNOTFOUND, an invalid one keeps
    // target's error.
    return FAILED(t.hr) ? t.hr : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* width, LONG* height, VARIANT child) override {
    if (x == nullptr || y == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    *x = *y = *width = *height = 0;
    const Target t = target(child);
    if (FAILED(t.hr)) return t.hr;
    // GetClientRect's left and top are zero, so its right and bottom are the client size; screen
    // positions are the client origin plus the widget's rectangle.
    RECT client{};
    GetClientRect(hwnd_, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    if (!t.widget) {
      *x = origin.x;
      *y = origin.y;
      *width = client.right;
      *height = client.bottom;
      return S_OK;
    }
    const RectF& r = t.widget->rect;
    // Each edge is rounded on its own and the size is the difference of the rounded edges, so
    // neighbouring widgets meet without gaps. Example: x0 10.4 and x1 20.6 give left 10 and width
    // 21 - 10 = 11.
    const LONG left = std::lround(r.x0), top = std::lround(r.y0);
    *x = origin.x + left;
    *y = origin.y + top;
    *width = std::lround(r.x1) - left;
    *height = std::lround(r.y1) - top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr) return E_POINTER;
    VariantInit(end);
    const Target t = target(start);
    if (FAILED(t.hr)) return t.hr;
    const AccessibleTree& widgets = tree();
    std::optional<std::size_t> to;
    // From the client area, only the first and last child are reachable; other directions, or an
    // empty tree, give S_FALSE.
    if (!t.widget) {
      if (direction == NAVDIR_FIRSTCHILD && widgets.size() > 0) to = 0;
      if (direction == NAVDIR_LASTCHILD && widgets.size() > 0) to = widgets.size() - 1;
    } else {
      // index_of always has a value, because target found this widget through the same child id.
      // Steps move one place in focus order and stop at the ends without wrapping.
      const std::size_t i = *widgets.index_of(t.child);
      if ((direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT) && i + 1 < widgets.size())
        to = i + 1;
      if ((direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT) && i > 0) to = i - 1;
    }
    if (!to) return S_FALSE;
    end->vt = VT_I4;
    end->lVal = widgets.child_id(*to);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
    if (hit == nullptr) return E_POINTER;
    VariantInit(hit);
    if (const HRESULT hr = usable(); FAILED(hr)) return hr;
    // The screen point is turned into client coordinates; outside the client area the answer is
    // S_FALSE, and inside but on no widget it is CHILDID_SELF.
    POINT p{x, y};
    ScreenToClient(hwnd_, &p);
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (!PtInRect(&client, p)) return S_FALSE;
    hit->vt = VT_I4;
    hit->lVal = tree().child_at({float(p.x), float(p.y)}).value_or(CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    const Target t = target(child);
    if (FAILED(t.hr)) return t.hr;
    // The client area and non-pressable widgets have no action; a press the host refuses is
    // reported the same way.
    if (!t.widget || !accessible_pressable(*t.widget)) return DISP_E_MEMBERNOTFOUND;
    // The press is the next frame's, on this thread's loop: never inside this call.
    return host_->press_widget(t.child) ? S_OK : DISP_E_MEMBERNOTFOUND;
  }
  // Names and values cannot be set from outside.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // The result of resolving a child argument; a failed hr means the other fields must not be used.
  struct Target {
    HRESULT hr = S_OK;
    std::int32_t child = CHILDID_SELF;
    const AccessibleWidget* widget = nullptr;  // none: the object itself
  };

  // The connection is checked first, so a disconnected object answers CO_E_OBJNOTCONNECTED on any
  // thread.
  HRESULT usable() const {
    if (host_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // The snapshot belongs to the window's thread.
    if (GetCurrentThreadId() != thread_) return RPC_E_WRONG_THREAD;
    return S_OK;
  }
  const AccessibleTree& tree() const { return host_->accessible_tree(); }

  // The object (CHILDID_SELF) or a child of the last snapshot; a child that is gone is an invalid argument.
  Target target(const VARIANT& v) const {
    Target t;
    // {hr} sets only hr and leaves child and widget at their defaults.
    if (const HRESULT hr = usable(); FAILED(hr)) return {hr};
    // Only VT_I4 child ids are accepted; any other variant type, VT_EMPTY included, is an invalid
    // argument.
    if (v.vt != VT_I4) return {E_INVALIDARG};
    if (v.lVal == CHILDID_SELF) return t;
    t.child = v.lVal;
    t.widget = tree().child(v.lVal);
    if (!t.widget) t.hr = E_INVALIDARG;
    return t;
  }
  // Shared by the text properties that are never offered: a valid target gets a null BSTR and
  // S_FALSE.
  HRESULT no_text(const VARIANT& child, BSTR* out) const {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    const Target t = target(child);
    return FAILED(t.hr) ? t.hr : S_FALSE;
  }
  // No exception leaves a COM call.
  template <typename F>
  static HRESULT guarded(F&& f) noexcept {
    try {
      return f();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }

  HWND hwnd_;
  GuiHost* host_;
  DWORD thread_;
  // The count starts at one, for the reference AccessibleWindow keeps in server_ and gives up in
  // its destructor.
  std::atomic<ULONG> refs_{1};
};

// Neither COM nor the server exists until the first request arrives in answer.
AccessibleWindow::AccessibleWindow(HWND hwnd, GuiHost& host) : hwnd_(hwnd), host_(host) {}

AccessibleWindow::~AccessibleWindow() {
  if (server_ != nullptr) {
    // Clients in other processes that still hold the object get an error from now on, and none of
    // their calls reaches the host being taken down.
    server_->disconnect();
    // Clearing the host comes first, so a call still under way on arrival fails in usable;
    // CoDisconnectObject then drops the stubs held for other processes before the window's own
    // reference is released.
    CoDisconnectObject(static_cast<IAccessible*>(server_), 0);
    server_->Release();
  }
  // Pairs with the one successful CoInitializeEx made in answer.
  if (com_ready_) CoUninitialize();
}

std::optional<LRESULT> AccessibleWindow::answer(WPARAM wp, LPARAM lp) {
  // Requests for other object ids return nothing, so the caller keeps the system's default
  // handling for them.
  if (static_cast<LONG>(lp) != OBJID_CLIENT) return std::nullopt;
  if (server_ == nullptr) {
    // Calls from other processes must come in through this thread's message loop: a single-threaded
    // apartment. A thread already in the multithreaded one keeps the system's answer.
    if (!com_ready_) {
      // A failure leaves com_ready_ false, so the next request tries again.
      const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
      if (FAILED(hr)) return std::nullopt;
      com_ready_ = true;
    }
    // With nothrow, a failed allocation gives no answer instead of an exception. The server is
    // created once and every later request reuses it.
    server_ = new (std::nothrow) AccessibleServer(hwnd_, host_);
    if (server_ == nullptr) return std::nullopt;
  }
  return LresultFromObject(ACCESSIBLE_IID, wp, static_cast<IAccessible*>(server_));
}

void AccessibleWindow::raise_events(const AccessibleChanges& changes) const {
  // Events carry OBJID_CLIENT and the tree's child ids, the same ids target accepts. Name changes
  // are raised before the focus change.
  for (std::int32_t child : changes.names_changed) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT, child);
  if (changes.focus) NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, *changes.focus);
}
