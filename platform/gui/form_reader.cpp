/*
 * Builds a tree of components from a text description. The lexer cuts the text into tokens and the
 * reader, always looking one token ahead, descends through nested bodies, creating or reusing
 * components owned by the root and setting their properties as it meets them. References between
 * components are collected and set after the whole text is read, so a name may be used before its
 * component is described. A failure while reading undoes what was made and reaches the caller as
 * an error with a line number. Handlers that adopt children and descriptions kept by class name
 * live in two registries shared by the program.
 */
#include "platform/gui/form_reader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "platform/gui/control.h"
#include "platform/gui/gui_classes.h"
#include "platform/gui/menus.h"
#include "platform/gui/win_control.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

enum TokenKind { tkEnd, tkIdent, tkNumber, tkString, tkBinary, tkSymbol };

// `text` holds the decoded value: a string without its quotes, binary data as raw bytes. `line` is
// the line where the token starts and ends up in error messages.
struct Token {
  TokenKind kind = tkEnd;
  std::string text;
  int line = 1;
};

// Keeps a reference to the text, not a copy, so the string must outlive the lexer.
class Lexer {
 public:
  explicit Lexer(const std::string& text) : s_(text) {}

  // The first character decides the kind of token. At the end of the text each further call gives
  // tkEnd again.
  Token Next() {
    SkipBlanks();
    Token t;
    t.line = line_;
    if (pos_ >= s_.size()) return t;
    char c = s_[pos_];
    auto isIdentStart = [](char ch) {
      return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_';
    };
    // A dot belongs to the identifier, so a dotted name such as `Font.Size` reaches the property
    // lookup as one token.
    auto isIdentChar = [](char ch) {
      return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.';
    };
    if (isIdentStart(c)) {
      t.kind = tkIdent;
      while (pos_ < s_.size() && isIdentChar(s_[pos_])) t.text += s_[pos_++];
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '$') {
      t.kind = tkNumber;
      t.text += s_[pos_++];
      // Letters are taken too, so `$1F` stays whole. A sign continues the number only right after
      // an `e` or `E`: `1.5e-3` is one token, while `3-2` gives `3` and `-2`. The form of the
      // number is not checked here; the property's setter gets the text as written.
      while (
          pos_ < s_.size() &&
          (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
           ((s_[pos_] == '-' || s_[pos_] == '+') && (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E'))))
        t.text += s_[pos_++];
      return t;
    }
    if (c == '"') {
      t.kind = tkString;
      ++pos_;
      for (;;) {
        // A string cannot run over a line end, so a forgotten quote is reported on its own line
        // instead of swallowing the lines after it.
        if (pos_ >= s_.size() || s_[pos_] == '\n') Fail(t.line, "Unterminated text");
        if (s_[pos_] == '"') {
          // A doubled quote stands for one quote: `"a""b"` gives a"b.
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
            t.text += '"';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        t.text += s_[pos_++];
      }
      return t;
    }
    if (c == '<') {
      t.kind = tkBinary;
      ++pos_;
      std::string hex;
      while (pos_ < s_.size() && s_[pos_] != '>') {
        char h = s_[pos_++];
        // Binary data may span lines, and SkipBlanks does not see the line ends in it, so they are
        // counted here to keep later error lines right.
        if (h == '\n') ++line_;
        if (std::isspace(static_cast<unsigned char>(h))) continue;
        if (!std::isxdigit(static_cast<unsigned char>(h))) Fail(line_, "Invalid binary data");
        hex += h;
      }
      if (pos_ >= s_.size()) Fail(t.line, "Unterminated binary data");
      ++pos_;
      // Two digits make one byte: `<48 65>` gives the two bytes 0x48 and 0x65. An odd count would
      // leave half a byte and is refused.
      if (hex.size() % 2) Fail(t.line, "Invalid binary data");
      for (std::size_t i = 0; i < hex.size(); i += 2)
        t.text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      return t;
    }
    // Any other character becomes a one-character symbol; the reader refuses those it does not
    // expect.
    t.kind = tkSymbol;
    t.text = std::string(1, c);
    ++pos_;
    return t;
  }

  [[noreturn]] static void Fail(int line, const std::string& what) {
    throw EReadError("Line " + std::to_string(line) + ": " + what);
  }

 private:
  // Skips white space and `//` comments. A comment is skipped up to its line end but not past it,
  // so the next pass counts that line.
  void SkipBlanks() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  const std::string& s_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Made at the first call, as is the list below, so a handler can be registered during static
// initialisation, whatever order the source files are initialised in.
std::mutex& HandlersLock() {
  static std::mutex lock;
  return lock;
}

std::vector<TFormChildHandler>& Handlers() {
  static std::vector<TFormChildHandler> handlers;
  return handlers;
}

// Remembers which handler took a child, so that a failed reading can call the Release of that same
// handler.
struct Adoption {
  TComponent* container;
  TComponent* child;
  TFormChildHandler handler;
};

// A component reference waiting for the whole text to be read. The line is kept because the lexer
// has long moved on when the name is looked up.
struct Fixup {
  TObject* instance;
  const TPropertyInfo* prop;
  std::string name;
  int line;
};

// Reads one description, once. `cur_` holds the next token not yet consumed; the constructor
// fetches the first, so a lexical error there is thrown before the root is touched.
class Reader {
 public:
  Reader(const std::string& text, TComponent* root) : lex_(text), root_(root) { Advance(); }

  void ReadRoot() {
    try {
      Token name = Expect(tkIdent, "a component name");
      ExpectSymbol(":");
      Token cls = Expect(tkIdent, "a class name");
      const TClassInfo* rootInfo = GetClassInfo(root_);
      const TClassInfo* described = FindClassInfo(cls.text);
      // A description of a base class also fits: one written for a form class can be read into a
      // form derived from it, if both classes are registered.
      bool matches = SameText(cls.text, root_->ClassName()) ||
                     (described && rootInfo && rootInfo->InheritsFrom(described));
      if (!matches)
        Lexer::Fail(cls.line,
                    "The description is of class " + cls.text + ", not " + root_->ClassName());
      if (!SameText(root_->Name(), name.text)) root_->SetName(name.text);
      root_->BeginLoading();
      loaded_.push_back(root_);
      loadedOnce_.insert(root_);
      // Keeps the root out of `order_`, so that its FinishLoading runs once and after all others.
      orderedOnce_.insert(root_);
      ReadBody(root_);
      if (cur_.kind != tkEnd) Lexer::Fail(cur_.line, "Text after the end of the description");
      // Still inside the try: an unknown name undoes the reading like any syntax error.
      ResolveFixups();
    } catch (...) {
      // What was made here goes, each made component freed on its own, the
      // last made first. A menu item's parent frees the items it holds (the
      // top item of a menu goes with the menu), a container frees what its
      // handler adopted, and a component reused by name may have been moved
      // under one made later, under one made before it, or from one menu
      // into another. So first every made component is taken out of
      // whatever holds it, and every existing one out of a holder that is
      // about to be freed; then nothing is freed by anyone but this loop.
      // What existed is left loaded.
      const std::set<TObject*> made(created_.begin(), created_.end());
      for (auto it = adopted_.rbegin(); it != adopted_.rend(); ++it)
        if ((made.count(it->container) || made.count(it->child)) && it->handler.Release)
          it->handler.Release(it->container, it->child);
      for (TComponent* c : loaded_) {
        const bool goes = made.count(c) != 0;
        if (auto* item = dynamic_cast<TMenuItem*>(c); item && item->Parent()) {
          TMenuItem* holder = item->Parent();
          TObject* freer = holder;
          // The top item of a menu has no parent and is freed by its menu. For an existing item
          // moved into a menu made here, `holder` is that top item, which is not in `made`, but
          // the menu is; without this step the item would be freed with the menu.
          if (!holder->Parent() && holder->GetParentMenu()) freer = holder->GetParentMenu();
          if (goes || made.count(freer)) holder->Remove(item);
        }
        if (auto* control = dynamic_cast<TControl*>(c);
            control && control->Parent() && (goes || made.count(control->Parent())))
          control->SetParent(nullptr);
      }
      for (auto it = created_.rbegin(); it != created_.rend(); ++it) delete *it;
      for (TComponent* c : loaded_) {
        if (made.count(c)) continue;
        c->EndReading();
        c->FinishLoading();
      }
      throw;
    }
    // Each component leaves the reading state before the first one finishes loading. FinishLoading
    // then goes from the inside out: for a panel holding a button, the button, the panel, then the
    // root.
    for (TComponent* c : loaded_) c->EndReading();
    for (TComponent* c : order_) c->FinishLoading();
    root_->FinishLoading();
  }

 private:
  static bool SameText(const std::string& a, const std::string& b) {
    return UpperCase(a) == UpperCase(b);
  }

  void Advance() { cur_ = lex_.Next(); }

  Token Expect(TokenKind kind, const std::string& what) {
    if (cur_.kind != kind) Lexer::Fail(cur_.line, "Expected " + what);
    // Copied first, because Advance overwrites `cur_`.
    Token t = cur_;
    Advance();
    return t;
  }

  void ExpectSymbol(const std::string& s) {
    if (cur_.kind != tkSymbol || cur_.text != s) Lexer::Fail(cur_.line, "Expected \"" + s + "\"");
    Advance();
  }

  bool AtSymbol(const std::string& s) const { return cur_.kind == tkSymbol && cur_.text == s; }

  // Components and collections inside each other deeper than this are
  // refused with an error instead of exhausting the stack.
  static constexpr int MaxNesting = 200;

  // Components and collections share the count: level 200 is accepted, level 201 refused. The
  // callers lower it only on success, since a failure ends the whole reading.
  void Enter(int line) {
    if (++depth_ > MaxNesting) Lexer::Fail(line, "The description is nested too deeply");
  }

  // The token after the name tells the entries apart: `Button1: TButton { }` is a component,
  // `Caption = "Hi"` a property. No separator is needed between entries.
  void ReadBody(TComponent* instance) {
    ExpectSymbol("{");
    while (!AtSymbol("}")) {
      if (cur_.kind == tkEnd) Lexer::Fail(cur_.line, "Expected \"}\"");
      Token name = Expect(tkIdent, "a property or a component");
      if (AtSymbol(":")) {
        Advance();
        Token cls = Expect(tkIdent, "a class name");
        ReadChild(instance, name, cls);
      } else {
        ExpectSymbol("=");
        ReadProperty(instance, name);
      }
    }
    Advance();
  }

  void ReadChild(TComponent* container, const Token& name, const Token& cls) {
    // Names are looked up in the root whatever the nesting, so a component that the root already
    // owns, or one described earlier, is reused instead of made twice.
    TComponent* child = root_->FindComponent(name.text);
    if (child) {
      const TClassInfo* info = FindClassInfo(cls.text);
      const TClassInfo* actual = GetClassInfo(child);
      if (!SameText(child->ClassName(), cls.text) &&
          !(info && actual && actual->InheritsFrom(info)))
        Lexer::Fail(cls.line, "A component named " + name.text + " of another class exists");
    } else {
      try {
        // The owner is the root, not the container; that is what lets FindComponent find the child
        // later. The container only matters for the placing below.
        child = CreateComponentByClassName(cls.text, root_);
      } catch (const Exception& e) {
        Lexer::Fail(cls.line, e.Message());
      }
      // Recorded before it is named, so a component whose name is refused is still freed.
      created_.push_back(child);
      try {
        child->SetName(name.text);
      } catch (const Exception& e) {
        Lexer::Fail(name.line, e.Message());
      }
    }
    child->BeginLoading();
    // A component described twice (reused by name) is loaded once.
    if (loadedOnce_.insert(child).second) loaded_.push_back(child);
    auto* control = dynamic_cast<TControl*>(child);
    auto* parent = dynamic_cast<TWinControl*>(container);
    if (control && parent) {
      // A control reused by name cannot go inside itself or a control
      // inside it: the parents would run in a circle.
      for (TControl* p = parent; p; p = p->Parent())
        if (p == control)
          Lexer::Fail(name.line, "Control " + name.text + " cannot be placed inside itself");
      // Done before the child's body is read, so its property setters run with the parent in
      // place.
      control->SetParent(parent);
    }
    // A menu item inside a menu or an item is one of its items.
    if (auto* item = dynamic_cast<TMenuItem*>(child)) {
      TMenuItem* holder = nullptr;
      if (auto* menu = dynamic_cast<TMenu*>(container)) holder = menu->Items();
      if (auto* parentItem = dynamic_cast<TMenuItem*>(container)) holder = parentItem;
      try {
        // An item reused in the place it already has is not added a second time.
        if (holder && item->Parent() != holder) holder->Add(item);
      } catch (const Exception& e) {
        Lexer::Fail(name.line, e.Message());
      }
    } else if (!(control && parent)) {
      // Only children that are neither menu items nor controls inside a windowed control are
      // offered to the handlers.
      Offer(container, child, cls.line);
    }
    Enter(name.line);
    ReadBody(child);
    --depth_;
    if (orderedOnce_.insert(child).second) order_.push_back(child);  // after everything inside it
  }

  // Asks the handlers in the order of their registration; the first to answer true takes the
  // child. If none does, the child just stays owned by the root.
  void Offer(TComponent* container, TComponent* child, int line) {
    // Works on a copy, so that Adopt runs without the lock held. A handler that registers another
    // one would otherwise block on the mutex, which is not recursive.
    std::vector<TFormChildHandler> handlers;
    {
      std::lock_guard<std::mutex> guard(HandlersLock());
      handlers = Handlers();
    }
    for (const TFormChildHandler& h : handlers) {
      bool taken = false;
      try {
        taken = h.Adopt && h.Adopt(container, child);
      } catch (const Exception& e) {
        Lexer::Fail(line, e.Message());
      }
      if (taken) {
        adopted_.push_back({container, child, h});
        return;
      }
    }
  }

  // The items of a collection: "(" then one "{ properties }" per item, ")".
  void ReadCollection(TCollection* collection) {
    Enter(cur_.line);
    ExpectSymbol("(");
    collection->BeginUpdate();
    try {
      // The description replaces the items the collection had; it does not add to them.
      collection->Clear();
      while (!AtSymbol(")")) {
        TCollectionItem* item = collection->Add();
        ExpectSymbol("{");
        while (!AtSymbol("}")) {
          if (cur_.kind == tkEnd) Lexer::Fail(cur_.line, "Expected \"}\"");
          Token name = Expect(tkIdent, "a property");
          ExpectSymbol("=");
          ReadProperty(item, name);
        }
        Advance();
      }
      Advance();
    } catch (...) {
      // Pairs with BeginUpdate on failure too, as the collection may belong to a component that
      // outlives the failed reading.
      collection->EndUpdate();
      throw;
    }
    collection->EndUpdate();
    --depth_;
  }

  // A value goes one of three ways: a component reference is put off until the end, a collection
  // or string list is filled in place, and anything else is handed to SetText as text. An item's
  // property can itself be a collection, which is why collections count towards the nesting.
  void ReadProperty(TObject* instance, const Token& name) {
    const TPropertyInfo* prop = GetPropInfo(instance, name.text);
    if (!prop)
      Lexer::Fail(name.line,
                  "Property " + name.text + " does not exist in " + instance->ClassName());
    // Taken before the value is consumed, so an error from the setter names the line where the
    // value starts.
    int line = cur_.line;
    try {
      switch (prop->Kind) {
        case pkComponent: {
          Token ref = Expect(tkIdent, "a component name");
          fixups_.push_back({instance, prop, ref.text, ref.line});
          return;
        }
        case pkObject: {
          TPersistent* object = prop->GetObject ? prop->GetObject(instance) : nullptr;
          if (auto* collection = dynamic_cast<TCollection*>(object)) {
            ReadCollection(collection);
            return;
          }
          auto* strings = dynamic_cast<TStrings*>(object);
          if (!strings) Lexer::Fail(line, "Property " + name.text + " cannot be read");
          ExpectSymbol("(");
          strings->Clear();
          while (!AtSymbol(")")) {
            strings->Add(Expect(tkString, "a text").text);
            // The comma is optional: `("a", "b")` and `("a" "b")` give the same two lines.
            if (AtSymbol(",")) Advance();
          }
          Advance();
          return;
        }
        default:
          break;
      }
      std::string text;
      if (AtSymbol("[")) {
        Advance();
        text = "[";
        while (!AtSymbol("]")) {
          // A length above 1 means an element already follows the bracket. `[akLeft, akTop]` and
          // `[akLeft akTop]` both become "[akLeft,akTop]", and an empty set stays "[]".
          if (text.size() > 1) text += ",";
          text += Expect(tkIdent, "a set element").text;
          if (AtSymbol(",")) Advance();
        }
        Advance();
        text += "]";
      } else if (cur_.kind == tkIdent || cur_.kind == tkNumber || cur_.kind == tkString ||
                 cur_.kind == tkBinary) {
        // The kind of token is dropped here: `Width = 100` and `Width = "100"` give the setter the
        // same text.
        text = cur_.text;
        Advance();
      } else {
        Lexer::Fail(line, "Expected a value");
      }
      if (!prop->SetText) Lexer::Fail(line, "Property " + name.text + " is read-only");
      prop->SetText(instance, text);
    } catch (const EReadError&) {
      // Such an error already carries its line, so it passes unchanged. This clause has to stand
      // before the general one, which would put a second line number in front.
      throw;
    } catch (const Exception& e) {
      Lexer::Fail(line, "Property " + name.text + ": " + e.Message());
    }
  }

  void ResolveFixups() {
    for (const Fixup& f : fixups_) {
      // The root is compared by name first, so a component can refer to the form that holds it.
      TComponent* target = SameText(f.name, root_->Name()) ? root_ : root_->FindComponent(f.name);
      if (!target) Lexer::Fail(f.line, "Component " + f.name + " not found");
      try {
        f.prop->SetObject(f.instance, target);
      } catch (const Exception& e) {
        Lexer::Fail(f.line, "Property " + f.prop->Name + ": " + e.Message());
      }
    }
  }

  Lexer lex_;
  Token cur_;
  TComponent* root_;
  // Components made by this reading, which a failure deletes.
  std::vector<TComponent*> created_;
  // The root and each component described, once each and in the order of their first mention,
  // whether made here or reused.
  std::vector<TComponent*> loaded_;
  // The same components without the root, each placed after everything inside it.
  std::vector<TComponent*> order_;
  std::set<TComponent*> loadedOnce_, orderedOnce_;
  std::vector<Fixup> fixups_;
  std::vector<Adoption> adopted_;
  int depth_ = 0;
};

// Keyed by the class name in upper case, so lookups ignore case.
std::map<std::string, std::string>& Descriptions() {
  static std::map<std::string, std::string> map;
  return map;
}

}  // namespace

void ReadFormDescription(TComponent* Root, const std::string& Text) {
  // Comes first because the reader finds classes by name.
  RegisterGuiClasses();
  Reader reader(Text, Root);
  reader.ReadRoot();
}

TComponent* CreateFromFormDescription(const std::string& Text, TComponent* AOwner) {
  RegisterGuiClasses();
  // Reads only the first three tokens, to learn which class to create; ReadFormDescription then
  // starts again from the beginning of the text.
  Lexer lex(Text);
  Token name = lex.Next();
  Token colon = lex.Next();
  Token cls = lex.Next();
  if (name.kind != tkIdent || colon.text != ":" || cls.kind != tkIdent)
    Lexer::Fail(name.line, "Expected a component name and a class name");
  TComponent* root = CreateComponentByClassName(cls.text, AOwner);
  try {
    ReadFormDescription(root, Text);
  } catch (...) {
    // A failed reading frees what it made but not its root, so the root created here is deleted
    // here.
    delete root;
    throw;
  }
  return root;
}

void ReadFormDescriptionFile(TComponent* Root, const std::string& FileName) {
  std::ifstream in(MapFilePath(FileName), std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + FileName + "\"");
  std::ostringstream text;
  text << in.rdbuf();
  // Files are converted from UTF-8 to code page 1250 before reading. Text passed directly to
  // ReadFormDescription is used as it is.
  ReadFormDescription(Root, Utf8ToCp1250(text.str()));
}

void RegisterFormChildHandler(TFormChildHandler Handler) {
  std::lock_guard<std::mutex> guard(HandlersLock());
  Handlers().push_back(std::move(Handler));
}

void RegisterFormDescription(const std::string& ClassName, std::string Text) {
  // Registering a class again replaces its text.
  Descriptions()[UpperCase(ClassName)] = std::move(Text);
}

// Returns null for a class without a description. The pointer leads into the map and stays valid
// when other classes are added, but registering the same class again changes the text it points
// to.
const std::string* FindFormDescription(std::string_view ClassName) {
  auto& map = Descriptions();
  auto it = map.find(UpperCase(ClassName));
  return it == map.end() ? nullptr : &it->second;
}
