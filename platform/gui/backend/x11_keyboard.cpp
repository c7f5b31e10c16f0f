#include "platform/gui/backend/x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <clocale>
#include <cstring>
#include <map>
#include <vector>

#include "platform/gui/messages.h"
#include "platform/rtl/code_page.h"

namespace {

struct NamedKey {
  const char* name;
  int vk;
};

// The keys of the main block by their place. The letter and digit rows are
// those of the ISO/ANSI keyboard; punctuation keys get the virtual key of
// the symbol they carry on a US keyboard.
constexpr NamedKey kPlaces[] = {
    {"TLDE", VK_OEM_3},     {"AE01", '1'},           {"AE02", '2'},      {"AE03", '3'},
    {"AE04", '4'},          {"AE05", '5'},           {"AE06", '6'},      {"AE07", '7'},
    {"AE08", '8'},          {"AE09", '9'},           {"AE10", '0'},      {"AE11", VK_OEM_MINUS},
    {"AE12", VK_OEM_PLUS},  {"AD01", 'Q'},           {"AD02", 'W'},      {"AD03", 'E'},
    {"AD04", 'R'},          {"AD05", 'T'},           {"AD06", 'Y'},      {"AD07", 'U'},
    {"AD08", 'I'},          {"AD09", 'O'},           {"AD10", 'P'},      {"AD11", VK_OEM_4},
    {"AD12", VK_OEM_6},     {"AC01", 'A'},           {"AC02", 'S'},      {"AC03", 'D'},
    {"AC04", 'F'},          {"AC05", 'G'},           {"AC06", 'H'},      {"AC07", 'J'},
    {"AC08", 'K'},          {"AC09", 'L'},           {"AC10", VK_OEM_1}, {"AC11", VK_OEM_7},
    {"BKSL", VK_OEM_5},     {"AB01", 'Z'},           {"AB02", 'X'},      {"AB03", 'C'},
    {"AB04", 'V'},          {"AB05", 'B'},           {"AB06", 'N'},      {"AB07", 'M'},
    {"AB08", VK_OEM_COMMA}, {"AB09", VK_OEM_PERIOD}, {"AB10", VK_OEM_2}, {"LSGT", VK_OEM_102},
    {"SPCE", VK_SPACE},
};

struct SymKey {
  unsigned long sym;
  int vk;
};

// The level shifts of a layout (AltGr: ISO_Level3_Shift, Mode_switch) are
// not Alt: they choose the character a key types, as Shift does, and the
// program never hears of them (with Alt down, a letter key would be a menu
// key and its character would not reach an edit).
constexpr SymKey kSymbols[] = {
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Separator, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_KP_Home, VK_HOME},
    {XK_KP_End, VK_END},
    {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_Up, VK_UP},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},
};

}  // namespace

int VirtualKeyOfKeyName(const std::string& name) {
  for (const NamedKey& k : kPlaces)
    if (name == k.name) return k.vk;
  return 0;
}

int VirtualKeyOfKeySym(unsigned long sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<int>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<int>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<int>('0' + (sym - XK_0));
  if (sym >= XK_F1 && sym <= XK_F24) return static_cast<int>(VK_F1 + (sym - XK_F1));
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<int>(VK_NUMPAD0 + (sym - XK_KP_0));
  for (const SymKey& k : kSymbols)
    if (sym == k.sym) return k.vk;
  return 0;
}

std::string TypedText(const std::string& utf8) {
  std::string out;
  for (char c : Utf8ToCp1250(utf8)) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\b' && c != '\t' && c != '\r' && c != 27) continue;
    if (u == 0x7F) continue;
    out += c;
  }
  return out;
}

struct TX11Keyboard::Impl {
  Display* dpy = nullptr;
  XIM im = nullptr;
  std::map<Window, XIC> contexts;
  // The context the input method composes for. The local input method
  // keeps one dead key or compose sequence at a time, for the context that
  // last had the focus: a context made later for another window (a popup)
  // would take the dead keys of the window typed into.
  XIC focused = nullptr;
  std::vector<int> byKeycode;  // virtual keys by key code, from the key names
};

TX11Keyboard::TX11Keyboard(void* display) : impl_(std::make_unique<Impl>()) {
  impl_->dpy = static_cast<Display*>(display);
  // The input method works in a UTF-8 locale whatever the process's locale
  // is (text inside the program is converted at this edge anyway); the
  // process's locale is put back at once.
  std::string saved = std::setlocale(LC_CTYPE, nullptr) ? std::setlocale(LC_CTYPE, nullptr) : "C";
  bool switched = saved.find("UTF-8") == std::string::npos &&
                  saved.find("utf8") == std::string::npos &&
                  std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  if (XSupportsLocale()) {
    XSetLocaleModifiers("");
    impl_->im = XOpenIM(impl_->dpy, nullptr, nullptr, nullptr);
    if (!impl_->im) {
      XSetLocaleModifiers("@im=none");
      impl_->im = XOpenIM(impl_->dpy, nullptr, nullptr, nullptr);
    }
  }
  if (switched) std::setlocale(LC_CTYPE, saved.c_str());
  Refresh();
}

TX11Keyboard::~TX11Keyboard() {
  for (auto& [w, ic] : impl_->contexts) XDestroyIC(ic);
  if (impl_->im) XCloseIM(impl_->im);
}

void TX11Keyboard::Refresh() {
  Impl& d = *impl_;
  d.byKeycode.assign(256, 0);
  XkbDescPtr desc = XkbGetMap(d.dpy, 0, XkbUseCoreKbd);
  if (!desc) return;
  if (XkbGetNames(d.dpy, XkbKeyNamesMask, desc) == Success && desc->names && desc->names->keys) {
    for (int kc = desc->min_key_code; kc <= desc->max_key_code && kc < 256; ++kc) {
      char name[XkbKeyNameLength + 1] = {};
      std::memcpy(name, desc->names->keys[kc].name, XkbKeyNameLength);
      d.byKeycode[static_cast<std::size_t>(kc)] = VirtualKeyOfKeyName(name);
    }
    XkbFreeNames(desc, XkbKeyNamesMask, True);
  }
  XkbFreeKeyboard(desc, 0, True);
}

void TX11Keyboard::Attach(unsigned long window) {
  Impl& d = *impl_;
  if (!d.im || d.contexts.count(window)) return;
  XIC ic =
      XCreateIC(d.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                static_cast<Window>(window), XNFocusWindow, static_cast<Window>(window), nullptr);
  if (!ic) return;
  d.contexts[window] = ic;
  if (!d.focused) {
    XSetICFocus(ic);
    d.focused = ic;
  }
  // The input method may want more events than the window asked for.
  long filter = 0;
  if (!XGetICValues(ic, XNFilterEvents, &filter, nullptr) && filter) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d.dpy, window, &a))
      XSelectInput(d.dpy, window, a.your_event_mask | filter);
  }
}

void TX11Keyboard::Forget(unsigned long window) {
  auto it = impl_->contexts.find(window);
  if (it == impl_->contexts.end()) return;
  if (impl_->focused == it->second) impl_->focused = nullptr;
  XDestroyIC(it->second);
  impl_->contexts.erase(it);
}

bool TX11Keyboard::Filter(void* event) {
  auto* e = static_cast<XEvent*>(event);
  Impl& d = *impl_;
  // A key goes to the input context of its window: that one gets the focus
  // before the input method sees the key.
  if (e->type == KeyPress || e->type == KeyRelease) {
    auto it = d.contexts.find(e->xkey.window);
    if (it != d.contexts.end() && it->second != d.focused) {
      if (d.focused) XUnsetICFocus(d.focused);
      XSetICFocus(it->second);
      d.focused = it->second;
    }
  }
  return XFilterEvent(e, None);
}

int TX11Keyboard::VirtualKeyOfCode(unsigned keycode) const {
  const Impl& d = *impl_;
  if (keycode < d.byKeycode.size() && d.byKeycode[keycode]) return d.byKeycode[keycode];
  if (!keycode || keycode > 255) return 0;
  return VirtualKeyOfKeySym(XkbKeycodeToKeysym(d.dpy, static_cast<KeyCode>(keycode), 0, 0));
}

std::vector<unsigned> TX11Keyboard::KeyCodesOf(int virtualKey) const {
  std::vector<unsigned> codes;
  if (!virtualKey) return codes;
  int minCode = 8, maxCode = 255;
  XDisplayKeycodes(impl_->dpy, &minCode, &maxCode);
  for (int kc = minCode; kc <= maxCode && kc < 256; ++kc)
    if (VirtualKeyOfCode(static_cast<unsigned>(kc)) == virtualKey)
      codes.push_back(static_cast<unsigned>(kc));
  return codes;
}

TX11Keyboard::Key TX11Keyboard::Translate(void* event) {
  Impl& d = *impl_;
  XKeyEvent& e = static_cast<XEvent*>(event)->xkey;
  Key key;
  key.virtualKey = VirtualKeyOfCode(e.keycode);
  // What the key types now, for a key neither its place nor its first
  // symbol names.
  if (!key.virtualKey && e.keycode) key.virtualKey = VirtualKeyOfKeySym(XLookupKeysym(&e, 0));
  if (e.type != KeyPress) return key;
  char buffer[64];
  KeySym sym = NoSymbol;
  std::string utf8;
  auto ic = d.contexts.find(e.window);
  if (ic != d.contexts.end()) {
    Status status = 0;
    int n = Xutf8LookupString(ic->second, &e, buffer, sizeof buffer - 1, &sym, &status);
    if (status == XBufferOverflow) {
      std::vector<char> big(static_cast<std::size_t>(n) + 1);
      n = Xutf8LookupString(ic->second, &e, big.data(), n, &sym, &status);
      utf8.assign(big.data(), static_cast<std::size_t>(std::max(n, 0)));
    } else if (status == XLookupChars || status == XLookupBoth) {
      utf8.assign(buffer, static_cast<std::size_t>(std::max(n, 0)));
    }
  } else {
    // No input method: the symbol's own character.
    int n = XLookupString(&e, buffer, sizeof buffer - 1, &sym, nullptr);
    unsigned long cp = 0;
    if (sym >= 0x20 && sym <= 0xFF)
      cp = sym;
    else if (sym >= 0x1000000 && sym <= 0x100FFFF)
      cp = sym - 0x1000000;
    else {
      // The Latin-2 letters of Czech keyboards, for displays without an
      // input method.
      static const std::map<unsigned long, unsigned long> kLatin2 = {
          {XK_ecaron, 0x11B}, {XK_Ecaron, 0x11A}, {XK_scaron, 0x161}, {XK_Scaron, 0x160},
          {XK_ccaron, 0x10D}, {XK_Ccaron, 0x10C}, {XK_rcaron, 0x159}, {XK_Rcaron, 0x158},
          {XK_zcaron, 0x17E}, {XK_Zcaron, 0x17D}, {XK_uring, 0x16F},  {XK_Uring, 0x16E},
          {XK_dcaron, 0x10F}, {XK_Dcaron, 0x10E}, {XK_tcaron, 0x165}, {XK_Tcaron, 0x164},
          {XK_ncaron, 0x148}, {XK_Ncaron, 0x147}};
      auto it = kLatin2.find(sym);
      if (it != kLatin2.end()) cp = it->second;
    }
    char ch = 0;
    if (cp && UnicodeToCp1250(static_cast<char32_t>(cp), ch))
      utf8 = Cp1250ToUtf8(std::string(1, ch));
    else if (n == 1 && static_cast<unsigned char>(buffer[0]) < 0x20)
      utf8.assign(buffer, 1);
  }
  key.text = TypedText(utf8);
  return key;
}
