#pragma once
// Helpers for registering published properties of the window system's
// classes: sets, colours and properties given by text functions.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/colors.h"
#include "platform/rtl/classes.h"

// The identifiers of a set's text ("[a, b]"); EConvertError when it is not
// one.
std::vector<std::string> SetNames(const std::string& text);

// A set property over an enumeration whose identifiers are `names`.
template <class C, class E>
TPropertyInfo SetProperty(const std::string& name, TSet<E> (C::*getter)() const,
                          void (C::*setter)(TSet<E>), std::vector<std::string> names, TSet<E> def) {
  auto shared = std::make_shared<std::vector<std::string>>(std::move(names));
  auto toText = [shared](TSet<E> s) {
    std::string t = "[";
    for (std::size_t i = 0; i < shared->size(); ++i)
      if (s.Contains(static_cast<E>(i))) t += (t.size() > 1 ? "," : "") + (*shared)[i];
    return t + "]";
  };
  TPropertyInfo p;
  p.Name = name;
  p.Kind = pkSet;
  p.GetText = [getter, toText](const TObject* o) {
    return toText((static_cast<const C*>(o)->*getter)());
  };
  p.SetText = [setter, shared](TObject* o, const std::string& t) {
    TSet<E> s;
    for (const std::string& n : SetNames(t)) s.Include(static_cast<E>(EnumNameToValue(*shared, n)));
    (static_cast<C*>(o)->*setter)(s);
  };
  p.Default = toText(def);
  p.Identifiers = shared;
  return p;
}

// A colour property, stored by name ("clRed") or as "$00BBGGRR".
TPropertyInfo ColorProperty(const std::string& name, std::function<TColor(const TObject*)> get,
                            std::function<void(TObject*, TColor)> set, std::optional<TColor> def);

// A property read and written as text by the given functions.
TPropertyInfo ValueProperty(const std::string& name, TPropertyKind kind, const std::string& type,
                            std::function<std::string(const TObject*)> get,
                            std::function<void(TObject*, const std::string&)> set,
                            std::optional<std::string> def = std::nullopt);
