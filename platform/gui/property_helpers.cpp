/*
 * Builds property descriptions whose values are read and written as text, and splits the text form
 * of sets into names. ColorProperty wraps typed accessors in text conversions, while ValueProperty
 * stores text accessors as given.
 */
#include "platform/gui/property_helpers.h"

#include "platform/gui/gui_classes.h"
#include "platform/rtl/text.h"

// Blank items are dropped: "[a, ,b]" gives a and b, and "[]" gives an empty list. Text without
// both brackets throws.
std::vector<std::string> SetNames(const std::string& text) {
  std::string t = Trim(text);
  // The length is tested first, so front() and back() are not called on empty text and a lone
  // bracket is refused.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']')
    throw EConvertError("Invalid property value");
  std::vector<std::string> out;
  std::string item;
  for (char c : t.substr(1, t.size() - 2)) {
    if (c == ',') {
      if (!Trim(item).empty()) out.push_back(Trim(item));
      item.clear();
    } else {
      item += c;
    }
  }
  // The last name has no comma after it, so it is added here.
  if (!Trim(item).empty()) out.push_back(Trim(item));
  return out;
}

TPropertyInfo ColorProperty(const std::string& name, std::function<TColor(const TObject*)> get,
                            std::function<void(TObject*, TColor)> set, std::optional<TColor> def) {
  TPropertyInfo p;
  p.Name = name;
  p.Kind = pkInteger;
  p.TypeName = "TColor";
  p.GetText = [get](const TObject* o) { return ColorToText(get(o)); };
  p.SetText = [set](TObject* o, const std::string& t) { set(o, TextToColor(t)); };
  // The default goes through the same conversion as GetText, so the two texts can be compared
  // directly. Without one, Default is left untouched.
  if (def) p.Default = ColorToText(*def);
  return p;
}

TPropertyInfo ValueProperty(const std::string& name, TPropertyKind kind, const std::string& type,
                            std::function<std::string(const TObject*)> get,
                            std::function<void(TObject*, const std::string&)> set,
                            std::optional<std::string> def) {
  TPropertyInfo p;
  p.Name = name;
  p.Kind = kind;
  p.TypeName = type;
  p.GetText = std::move(get);
  p.SetText = std::move(set);
  p.Default = std::move(def);
  return p;
}
