/*
 * Publishes the basic control classes by name and translates colours to and from text.
 * RegisterGuiClasses runs Register once, which goes from TComponent down to TForm, a parent class
 * before those that derive from it, and then calls RegisterStdControlClasses. Property functions
 * receive a TObject and cast it to the registered class. ColorToText and TextToColor share the
 * ColorNames table, so a colour written as a name, or as "$" and hexadecimal digits, can be read
 * back to the same value.
 */
#include "platform/gui/gui_classes.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/gui/custom_panel.h"
#include "platform/gui/form.h"
#include "platform/gui/graphic_control.h"
#include "platform/gui/property_helpers.h"
#include "platform/gui/std_control_classes.h"
#include "platform/rtl/text.h"

namespace {

// Searched from the top in both directions, so if two entries share a value, the earlier name is
// the one written. The table is built on first use, which makes it usable from code that runs
// during static initialisation.
const std::vector<std::pair<TColor, const char*>>& ColorNames() {
  static const std::vector<std::pair<TColor, const char*>> names = {
      {clBlack, "clBlack"},
      {clMaroon, "clMaroon"},
      {clGreen, "clGreen"},
      {clOlive, "clOlive"},
      {clNavy, "clNavy"},
      {clPurple, "clPurple"},
      {clTeal, "clTeal"},
      {clGray, "clGray"},
      {clSilver, "clSilver"},
      {clRed, "clRed"},
      {clLime, "clLime"},
      {clYellow, "clYellow"},
      {clBlue, "clBlue"},
      {clFuchsia, "clFuchsia"},
      {clAqua, "clAqua"},
      {clWhite, "clWhite"},
      {clMoneyGreen, "clMoneyGreen"},
      {clSkyBlue, "clSkyBlue"},
      {clCream, "clCream"},
      {clMedGray, "clMedGray"},
      {clNone, "clNone"},
      {clDefault, "clDefault"},
      {clScrollBar, "clScrollBar"},
      {clBackground, "clBackground"},
      {clActiveCaption, "clActiveCaption"},
      {clInactiveCaption, "clInactiveCaption"},
      {clMenu, "clMenu"},
      {clWindow, "clWindow"},
      {clWindowFrame, "clWindowFrame"},
      {clMenuText, "clMenuText"},
      {clWindowText, "clWindowText"},
      {clCaptionText, "clCaptionText"},
      {clBtnFace, "clBtnFace"},
      {clBtnShadow, "clBtnShadow"},
      {clBtnHighlight, "clBtnHighlight"},
      {cl3DDkShadow, "cl3DDkShadow"},
      {cl3DLight, "cl3DLight"},
  };
  return names;
}

// The casts are unchecked: the object must be a TControl. This holds as long as the functions
// using them are registered on TControl and called for it or its descendants.
TControl* Ctl(TObject* o) { return static_cast<TControl*>(o); }
const TControl* Ctl(const TObject* o) { return static_cast<const TControl*>(o); }

// A change of a font property: the control stops taking its parent's font.
template <class F>
void EditFont(TObject* o, F change) {
  // The change is made through the pointer, and FontChanged then tells the control. If `change`
  // throws, FontChanged is not called.
  change(*Ctl(o)->Font());
  Ctl(o)->FontChanged();
}

// The position in this list is the bit number of the style, so the order must follow TFontStyle:
// fsUnderline is third, 1 << 2 = 4.
const std::vector<std::string> kFontStyles = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

void Register() {
  // The root of the component classes, hence the empty parent name. It comes first because the
  // classes below name it, directly or through others, as their ancestor.
  TClassRegistrar<TComponent>("TComponent", "")
      .Prop("Tag", &TComponent::Tag, &TComponent::SetTag, 0);

  TClassRegistrar<TControl> control("TControl", "TComponent");
  // Position and size are given no default value, unlike the properties that follow them, because
  // no single value is usual for every control.
  control.Prop("Left", &TControl::Left, &TControl::SetLeft)
      .Prop("Top", &TControl::Top, &TControl::SetTop)
      .Prop("Width", &TControl::Width, &TControl::SetWidth)
      .Prop("Height", &TControl::Height, &TControl::SetHeight)
      .Enum("Align", &TControl::Align, &TControl::SetAlign,
            {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"},
            std::optional{alNone}, "TAlign")
      .Prop("Visible", &TControl::Visible, &TControl::SetVisible, true)
      .Prop("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
      .Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, false)
      .Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true)
      .Prop("Caption", &TControl::Caption, &TControl::SetCaption, "")
      .Prop("Hint", &TControl::Hint, &TControl::SetHint, "")
      .Prop("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false)
      .Prop("Cursor", &TControl::Cursor, &TControl::SetCursor, 0);
  control.Info().AddProperty(SetProperty<TControl, TAnchorKind>(
      "Anchors", &TControl::Anchors, &TControl::SetAnchors,
      {"akLeft", "akTop", "akRight", "akBottom"}, TAnchors{akLeft, akTop}));
  control.Info().AddProperty(ColorProperty(
      "Color", [](const TObject* o) { return Ctl(o)->Color(); },
      [](TObject* o, TColor c) { Ctl(o)->SetColor(c); }, clBtnFace));
  // Client size: set through the outer size; not stored (the size is).
  TPropertyInfo cw = ValueProperty(
      "ClientWidth", pkInteger, "Integer",
      [](const TObject* o) { return PropIntToText(Ctl(o)->ClientWidth()); },
      [](TObject* o, const std::string& t) {
        Ctl(o)->SetClientWidth(static_cast<int>(PropTextToInt(t)));
      });
  // The outer Width and Height already carry the size; storing the client size as well would give
  // the same fact twice.
  cw.Stored = [](const TObject*) { return false; };
  control.Info().AddProperty(cw);
  TPropertyInfo ch = ValueProperty(
      "ClientHeight", pkInteger, "Integer",
      [](const TObject* o) { return PropIntToText(Ctl(o)->ClientHeight()); },
      [](TObject* o, const std::string& t) {
        Ctl(o)->SetClientHeight(static_cast<int>(PropTextToInt(t)));
      });
  ch.Stored = [](const TObject*) { return false; };
  control.Info().AddProperty(ch);
  // The font's parts, stored only when the control has a font of its own.
  auto ownFont = [](const TObject* o) { return !Ctl(o)->ParentFont(); };
  // The parts are collected in a list first, so that the loop below can give them all the same
  // storing rule.
  std::vector<TPropertyInfo> font = {
      ValueProperty(
          "Font.Name", pkString, "TFontName",
          [](const TObject* o) { return Ctl(o)->GetFont().GetName(); },
          [](TObject* o, const std::string& t) { EditFont(o, [&](TFont& f) { f.SetName(t); }); }),
      ValueProperty(
          "Font.Height", pkInteger, "Integer",
          [](const TObject* o) { return PropIntToText(Ctl(o)->GetFont().GetHeight()); },
          [](TObject* o, const std::string& t) {
            // The number is parsed before EditFont is called, so text that makes the parser throw
            // neither changes the font nor detaches it from the parent's.
            int v = static_cast<int>(PropTextToInt(t));
            EditFont(o, [&](TFont& f) { f.SetHeight(v); });
          }),
      ValueProperty(
          "Font.Size", pkInteger, "Integer",
          [](const TObject* o) { return PropIntToText(Ctl(o)->GetFont().GetSize()); },
          [](TObject* o, const std::string& t) {
            int v = static_cast<int>(PropTextToInt(t));
            EditFont(o, [&](TFont& f) { f.SetSize(v); });
          }),
      ColorProperty(
          "Font.Color", [](const TObject* o) { return Ctl(o)->GetFont().GetColor(); },
          [](TObject* o, TColor c) { EditFont(o, [&](TFont& f) { f.SetColor(c); }); },
          std::nullopt),
      ValueProperty(
          "Font.Style", pkSet, "TFontStyles",
          [](const TObject* o) {
            std::string t = "[";
            // Walks the bits from the lowest up, so the names come out in list order whatever
            // order they were set in: 10 (2 + 8) gives "[fsItalic,fsStrikeOut]". No bits give
            // "[]".
            for (std::size_t i = 0; i < kFontStyles.size(); ++i)
              if (Ctl(o)->GetFont().GetStyle() & (1u << i))
                t += (t.size() > 1 ? "," : "") + kFontStyles[i];
            return t + "]";
          },
          [](TObject* o, const std::string& t) {
            TFontStyles s = 0;
            // The reverse of the getter: each name's position becomes a bit, so fsBold and
            // fsUnderline give 1 | 4 = 5. The new set replaces the old style as a whole.
            for (const std::string& n : SetNames(t)) s |= 1u << EnumNameToValue(kFontStyles, n);
            EditFont(o, [&](TFont& f) { f.SetStyle(s); });
          }),
  };
  // Relies on Font.Style being the last element of the list; a part added after it would receive
  // the style names instead.
  font.back().Identifiers = std::make_shared<const std::vector<std::string>>(kFontStyles);
  for (TPropertyInfo& p : font) {
    // With the default removed, ownFont is the rule set for storing: a control with a font of its
    // own stores a part even if its value looks ordinary, and one that follows its parent stores
    // none.
    p.Default.reset();
    p.Stored = ownFont;
    control.Info().AddProperty(p);
  }

  TClassRegistrar<TWinControl>("TWinControl", "TControl")
      .Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false)
      .Prop("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1);
  // Derives from TControl and not TWinControl, so windowless controls get no TabStop or TabOrder.
  TClassRegistrar<TGraphicControl>("TGraphicControl", "TControl");
  TClassRegistrar<TCustomControl>("TCustomControl", "TWinControl");
  // Shared by both bevel properties, so the two accept the same names in the same order.
  const std::vector<std::string> bevels = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
  TClassRegistrar<TCustomPanel>("TCustomPanel", "TCustomControl")
      .Enum("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, bevels,
            std::optional{bvNone}, "TBevelCut")
      .Enum("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, bevels,
            std::optional{bvRaised}, "TBevelCut")
      .Prop("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth, 1)
      .Prop("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth, 0)
      .Enum("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment,
            {"taLeftJustify", "taRightJustify", "taCenter"}, std::optional{taCenter}, "TAlignment");
  TClassRegistrar<TPanel>("TPanel", "TCustomPanel");

  TClassRegistrar<TForm> form("TForm", "TCustomControl");
  form.Enum("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle,
            {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
            std::optional{bsSizeable}, "TFormBorderStyle")
      .Enum("Position", &TForm::Position, &TForm::SetPosition,
            {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
             "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
            std::optional{poDesigned}, "TPosition")
      .Enum("WindowState", &TForm::WindowState, &TForm::SetWindowState,
            {"wsNormal", "wsMinimized", "wsMaximized"}, std::optional{wsNormal}, "TWindowState")
      .Enum("FormStyle", &TForm::FormStyle, &TForm::SetFormStyle,
            {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}, std::optional{fsNormal},
            "TFormStyle")
      .Prop("KeyPreview", &TForm::KeyPreview, &TForm::SetKeyPreview, false)
      .Component("ActiveControl", &TForm::ActiveControl, &TForm::SetActiveControl, "TWinControl");
  // The default set leaves out biHelp, so a form that shows the other three icons has the default
  // value.
  form.Info().AddProperty(
      SetProperty<TForm, TBorderIcon>("BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons,
                                      {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"},
                                      TBorderIcons{biSystemMenu, biMinimize, biMaximize}));
  // The inner lambdas capture `field` by value because they outlive this call inside the
  // registered property; a reference would dangle. `form` is used only while registering, so
  // capturing it by reference is enough.
  auto constraint = [&](const std::string& name, int TSizeConstraints::*field) {
    form.Info().AddProperty(ValueProperty(
        "Constraints." + name, pkInteger, "Integer",
        [field](const TObject* o) {
          return PropIntToText(static_cast<const TForm*>(o)->Constraints().*field);
        },
        [field](TObject* o, const std::string& t) {
          static_cast<TForm*>(o)->Constraints().*field = static_cast<int>(PropTextToInt(t));
        },
        "0"));
  };
  constraint("MinWidth", &TSizeConstraints::MinWidth);
  constraint("MinHeight", &TSizeConstraints::MinHeight);
  constraint("MaxWidth", &TSizeConstraints::MaxWidth);
  constraint("MaxHeight", &TSizeConstraints::MaxHeight);

  // Comes last, when the base classes above are already registered.
  RegisterStdControlClasses();
}

}  // namespace

void RegisterGuiClasses() {
  // Callers on other threads wait until Register has finished, and a call that throws leaves the
  // flag unset, so the next one tries again. Register must not call RegisterGuiClasses itself, as
  // it would wait for its own end.
  static std::once_flag once;
  std::call_once(once, Register);
}

std::string ColorToText(TColor Color) {
  for (const auto& [c, n] : ColorNames())
    if (c == Color) return n;
  // The unsigned cast keeps a value with its top bit set at eight digits instead of a negative
  // number. An unnamed 0x00102030 becomes "$00102030".
  return "$" + IntToHex(static_cast<std::uint32_t>(Color), 8);
}

TColor TextToColor(const std::string& Text) {
  std::string t = Trim(Text);
  // Names are tried before numbers and without regard to case, so " CLRED " gives clRed after
  // trimming.
  for (const auto& [c, n] : ColorNames())
    if (UpperCase(n) == UpperCase(t)) return c;
  if (!t.empty() && t[0] == '$') {
    std::size_t used = 0;
    unsigned long v = 0;
    try {
      v = std::stoul(t.substr(1), &used, 16);
    } catch (...) {
      // Marks the failure, so that text without digits and numbers too large for stoul end in the
      // same EConvertError as the other bad forms.
      used = 0;
    }
    // stoul stops quietly at the first character it cannot use, so the count is compared: "$12G"
    // uses 2 of 3 characters and is refused. The last test matters where unsigned long has 64
    // bits, as "$100000000" would otherwise lose its top digit.
    if (used == 0 || used != t.size() - 1 || v > 0xFFFFFFFFul)
      throw EConvertError("'" + t + "' is not a valid colour");
    return static_cast<TColor>(static_cast<std::uint32_t>(v));
  }
  // Text that is neither a name nor "$" digits, empty text included, is left to PropTextToInt. The
  // result is cut to 32 bits, so -1 becomes the pattern FFFFFFFF.
  int64_t v = PropTextToInt(t);
  return static_cast<TColor>(static_cast<std::uint32_t>(v));
}
