// Test helper: a screen reader's view of the program from another process. It finds the window by its
// title, asks the system for the window's accessible object (AccessibleObjectFromWindow, OBJID_CLIENT)
// and reads or presses its children through MSAA, as a screen reader does.
//   accessible_reader.exe tree TITLE FILE
//       writes one line per child, in the object's order:
//       CHILD <tab> ROLE <tab> STATES <tab> NAME <tab> VALUE <tab> X Y W H
//       ROLE is button, checkbox, combobox, link, listitem, text, slider, edit (or the MSAA number);
//       STATES the words of the state bits, comma-separated (unavailable, focused, focusable, checked,
//       selected, ...); a last line "focus <tab> CHILD" with get_accFocus's child (0: the object, -: none)
//   accessible_reader.exe press TITLE NAME FILE
//       accDoDefaultAction on the first child named NAME; writes the HRESULT; exit 0 when it is S_OK
//   accessible_reader.exe stale TITLE NAME TRIGGER FILE
//       holds the child NAME, presses the child TRIGGER (which changes the view), then asks the held child
//       for its name until that fails (at most 20 s) and presses it; writes
//       "name <tab> HRESULT <tab> press <tab> HRESULT"; exit 0 when both failed
//   accessible_reader.exe events TITLE KIND COUNT FILE
//       KIND is focus or name: listens to the window's process for that event (SetWinEventHook, out of
//       context); writes FILE.ready once listening, then one line per event "CHILD <tab> NAME" (the name
//       read through AccessibleObjectFromEvent); ends after COUNT events or 30 s; exit 0 when COUNT came
//   accessible_reader.exe hold TITLE FILE
//       holds the object, writes FILE.ready, then asks for the child count every 100 ms until a call
//       fails (the program ended), at most 60 s; writes the failing HRESULT; exit 0 when one failed
// Every file is written whole (a temporary file and a rename), UTF-8. A window missing after 10 s, or no
// object, is exit code 2.
#include <windows.h>
#include <objbase.h>
#include <oleacc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The GUID itself: in a static link the import library's IID_IAccessible is a jump thunk.
const IID ACCESSIBLE_IID = __uuidof(IAccessible);

std::string utf8(const wchar_t* text, int length = -1) {
  if (text == nullptr) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  if (length < 0 && !out.empty()) out.pop_back();
  return out;
}

bool write_whole(const std::wstring& path, const std::string& text) {
  const std::wstring temporary = path + L".part";
  HANDLE f = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(f, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
  CloseHandle(f);
  return ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string hresult(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

VARIANT child_variant(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

HWND find_window(const std::wstring& title) {
  for (int i = 0; i < 100; ++i) {
    if (HWND w = FindWindowW(nullptr, title.c_str())) return w;
    Sleep(100);
  }
  return nullptr;
}

IAccessible* client_object(HWND hwnd) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(hwnd, DWORD(OBJID_CLIENT), ACCESSIBLE_IID, reinterpret_cast<void**>(&object))))
    return nullptr;
  return object;
}

std::string role_word(LONG role) {
  switch (role) {
    case ROLE_SYSTEM_PUSHBUTTON: return "button";
    case ROLE_SYSTEM_CHECKBUTTON: return "checkbox";
    case ROLE_SYSTEM_COMBOBOX: return "combobox";
    case ROLE_SYSTEM_LINK: return "link";
    case ROLE_SYSTEM_LISTITEM: return "listitem";
    case ROLE_SYSTEM_STATICTEXT: return "text";
    case ROLE_SYSTEM_SLIDER: return "slider";
    case ROLE_SYSTEM_TEXT: return "edit";
    default: return std::to_string(role);
  }
}

std::string state_words(LONG state) {
  const std::pair<LONG, const char*> words[] = {
      {STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_FOCUSED, "focused"},
      {STATE_SYSTEM_FOCUSABLE, "focusable"},     {STATE_SYSTEM_CHECKED, "checked"},
      {STATE_SYSTEM_SELECTED, "selected"},       {STATE_SYSTEM_SELECTABLE, "selectable"},
      {STATE_SYSTEM_EXPANDED, "expanded"},       {STATE_SYSTEM_COLLAPSED, "collapsed"},
      {STATE_SYSTEM_OFFSCREEN, "offscreen"},     {STATE_SYSTEM_LINKED, "linked"},
      {STATE_SYSTEM_INVISIBLE, "invisible"},
  };
  std::string out;
  for (const auto& [bit, word] : words)
    if (state & bit) {
      if (!out.empty()) out += ",";
      out += word;
    }
  return out.empty() ? "-" : out;
}

std::string bstr_text(IAccessible* object, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), LONG child,
                      HRESULT* result = nullptr) {
  BSTR text = nullptr;
  const HRESULT hr = (object->*get)(child_variant(child), &text);
  if (result) *result = hr;
  std::string out = SUCCEEDED(hr) && text ? utf8(text, int(SysStringLen(text))) : std::string();
  SysFreeString(text);
  return out;
}

// The children's ids in the object's order (accNavigate from the first child on; AccessibleChildren
// would do the same through IEnumVARIANT, which this object does not offer).
std::vector<LONG> children(IAccessible* object) {
  std::vector<LONG> ids;
  LONG count = 0;
  if (FAILED(object->get_accChildCount(&count))) return ids;
  VARIANT at;
  VariantInit(&at);
  HRESULT hr = object->accNavigate(NAVDIR_FIRSTCHILD, child_variant(CHILDID_SELF), &at);
  while (hr == S_OK && at.vt == VT_I4 && LONG(ids.size()) < count) {
    ids.push_back(at.lVal);
    const LONG from = at.lVal;
    VariantInit(&at);
    hr = object->accNavigate(NAVDIR_NEXT, child_variant(from), &at);
  }
  return ids;
}

LONG child_named(IAccessible* object, const std::string& name) {
  for (LONG id : children(object))
    if (bstr_text(object, &IAccessible::get_accName, id) == name) return id;
  return 0;
}

std::string tree_text(IAccessible* object) {
  std::string out;
  for (LONG id : children(object)) {
    VARIANT role, state;
    VariantInit(&role);
    VariantInit(&state);
    object->get_accRole(child_variant(id), &role);
    object->get_accState(child_variant(id), &state);
    LONG x = 0, y = 0, w = 0, h = 0;
    object->accLocation(&x, &y, &w, &h, child_variant(id));
    out += std::to_string(id) + "\t" + (role.vt == VT_I4 ? role_word(role.lVal) : "?") + "\t" +
           (state.vt == VT_I4 ? state_words(state.lVal) : "?") + "\t" + bstr_text(object, &IAccessible::get_accName, id) +
           "\t" + bstr_text(object, &IAccessible::get_accValue, id) + "\t" + std::to_string(x) + " " +
           std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) + "\n";
  }
  VARIANT focus;
  VariantInit(&focus);
  const HRESULT hr = object->get_accFocus(&focus);
  out += "focus\t" + (hr == S_OK && focus.vt == VT_I4 ? std::to_string(focus.lVal) : std::string("-")) + "\n";
  return out;
}

// The events of one kind, out of context: the system posts them to this thread's queue.
struct EventLog {
  DWORD kind = 0;
  int wanted = 0;
  int seen = 0;
  std::string lines;
} events;

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object_id, LONG child, DWORD, DWORD) {
  if (event != events.kind || object_id != OBJID_CLIENT) return;
  IAccessible* object = nullptr;
  VARIANT v;
  VariantInit(&v);
  std::string name = "?";
  if (SUCCEEDED(AccessibleObjectFromEvent(hwnd, DWORD(object_id), DWORD(child), &object, &v)) && object) {
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(v, &text)) && text) name = utf8(text, int(SysStringLen(text)));
    SysFreeString(text);
    object->Release();
  }
  events.lines += std::to_string(child) + "\t" + name + "\n";
  ++events.seen;
}

int run(int argc, wchar_t** argv) {
  if (argc < 4) return 64;
  const std::wstring mode = argv[1];
  const HWND hwnd = find_window(argv[2]);
  if (!hwnd) return 2;
  const std::wstring file = argv[argc - 1];

  if (mode == L"events" && argc == 6) {
    events.kind = std::wstring(argv[3]) == L"focus" ? EVENT_OBJECT_FOCUS : EVENT_OBJECT_NAMECHANGE;
    events.wanted = _wtoi(argv[4]);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    HWINEVENTHOOK hook = SetWinEventHook(events.kind, events.kind, nullptr, on_event, pid, 0, WINEVENT_OUTOFCONTEXT);
    if (!hook) return 2;
    write_whole(file + L".ready", "");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (events.seen < events.wanted && std::chrono::steady_clock::now() < until) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    UnhookWinEvent(hook);
    write_whole(file, events.lines);
    return events.seen >= events.wanted ? 0 : 1;
  }

  IAccessible* object = client_object(hwnd);
  if (!object) return 2;
  int code = 64;
  if (mode == L"tree" && argc == 4) {
    code = write_whole(file, tree_text(object)) ? 0 : 1;
  } else if (mode == L"press" && argc == 5) {
    const LONG child = child_named(object, utf8(argv[3]));
    const HRESULT hr = child ? object->accDoDefaultAction(child_variant(child)) : E_INVALIDARG;
    write_whole(file, hresult(hr) + "\n");
    code = hr == S_OK ? 0 : 1;
  } else if (mode == L"stale" && argc == 6) {
    const LONG held = child_named(object, utf8(argv[3]));
    const LONG trigger = child_named(object, utf8(argv[4]));
    if (held == 0 || trigger == 0 || FAILED(object->accDoDefaultAction(child_variant(trigger)))) {
      write_whole(file, "no such child\n");
      code = 1;
    } else {
      HRESULT name_hr = S_OK;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < until) {
        bstr_text(object, &IAccessible::get_accName, held, &name_hr);
        if (FAILED(name_hr)) break;
        Sleep(100);
      }
      const HRESULT press_hr = object->accDoDefaultAction(child_variant(held));
      write_whole(file, "name\t" + hresult(name_hr) + "\tpress\t" + hresult(press_hr) + "\n");
      code = FAILED(name_hr) && FAILED(press_hr) ? 0 : 1;
    }
  } else if (mode == L"hold" && argc == 4) {
    write_whole(file + L".ready", "");
    HRESULT hr = S_OK;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      LONG count = 0;
      hr = object->get_accChildCount(&count);
      if (FAILED(hr)) break;
      Sleep(100);
    }
    write_whole(file, hresult(hr) + "\n");
    code = FAILED(hr) ? 0 : 1;
  }
  object->Release();
  return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int code = run(argc, argv);
  CoUninitialize();
  return code;
}
