#pragma once
// The keyboard of an X display, table-driven:
// - the virtual key of a key comes from the key's place on the keyboard
//   (its XKB key name: "AE01" is the key left of "2" on the number row,
//   "AD01" the first letter key of the top letter row, ...), so Ctrl+C
//   and the number-row keys are the same keys under any layout; keys
//   whose place says nothing (functions, arrows, keypad) go by the symbol
//   they carry;
// - the text a key types comes from the X input method, which also makes
//   the letters of dead keys and compose sequences; the text is given in
//   cp1250 (characters outside it become "?", as elsewhere at the edge).
// Not thread-safe: belongs to the backend's (user-interface) thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The virtual key of an XKB key name (up to 4 characters), 0 when the name
// says nothing of the key.
int VirtualKeyOfKeyName(const std::string& name);
// The virtual key of an X key symbol, 0 when none.
int VirtualKeyOfKeySym(unsigned long sym);
// The cp1250 text of UTF-8 text typed on the keyboard: control characters
// other than backspace, tab, return and escape are dropped.
std::string TypedText(const std::string& utf8);

class TX11Keyboard {
 public:
  // `display` is the Display* of the backend.
  explicit TX11Keyboard(void* display);
  ~TX11Keyboard();
  TX11Keyboard(const TX11Keyboard&) = delete;
  TX11Keyboard& operator=(const TX11Keyboard&) = delete;

  // Reads the key names and symbols again (the layout changed).
  void Refresh();
  // An input context for a top-level X window (its key events get text
  // through it); Forget drops it with the window.
  void Attach(unsigned long window);
  void Forget(unsigned long window);
  // Whether the input method used the event (a dead key, a part of a
  // compose sequence): then it is not a key of its own for the program.
  bool Filter(void* event);

  struct Key {
    int virtualKey = 0;  // 0: not a key the program hears of
    std::string text;    // cp1250; empty for none
  };
  // The virtual key and the text of a KeyPress or KeyRelease event (text
  // only for presses). A press the input method finished (a composed
  // letter) has key code 0: virtual key 0, the text.
  Key Translate(void* event);
  // The virtual key of a key code (by its place, else its first symbol),
  // and the key codes of a virtual key (for catching it), empty when the
  // keyboard has none.
  int VirtualKeyOfCode(unsigned keycode) const;
  std::vector<unsigned> KeyCodesOf(int virtualKey) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
