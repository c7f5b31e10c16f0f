/*
 * Describes the standard controls, menus and dialogs to the class registry, so that their
 * properties can be read and written by name. Each class is registered under its name and its
 * parent's name, with a getter, a setter and mostly a default for each plain value. Where the
 * registrar's own calls do not fit, a TPropertyInfo is built by hand from two lambdas that turn
 * the value into a string and back. Those lambdas cast the TObject without a check, so a property
 * may only be used on an object of the class it is registered for. RegisterStdControlClasses runs
 * the groups in order.
 */
#include "platform/gui/std_control_classes.h"

#include "platform/gui/button.h"
#include "platform/gui/check_box.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/folder_dialog.h"
#include "platform/gui/group_box.h"
#include "platform/gui/image.h"
#include "platform/gui/label.h"
#include "platform/gui/list_box.h"
#include "platform/gui/mask_edit.h"
#include "platform/gui/memo.h"
#include "platform/gui/menus.h"
#include "platform/gui/print_dialog.h"
#include "platform/gui/progress_bar.h"
#include "platform/gui/property_helpers.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/radio_group.h"
#include "platform/gui/scroll_bar.h"
#include "platform/gui/speed_button.h"
#include "platform/gui/timer.h"
#include "platform/gui/tool_bar.h"

namespace {

// A one-character property written as the character itself ("" for none).
template <class C>
TPropertyInfo CharProperty(const std::string& name, char (C::*getter)() const,
                           void (C::*setter)(char)) {
  // Getter and setter are member pointers captured by value, so the lambdas stay valid after this
  // function returns.
  return ValueProperty(
      name, pkString, "Char",
      [getter](const TObject* o) {
        char c = (static_cast<const C*>(o)->*getter)();
        // The character '\0' stands for no character and must become an empty string;
        // std::string(1, c) would give a string of length one holding a zero byte.
        return c ? std::string(1, c) : std::string();
      },
      [setter](TObject* o, const std::string& t) {
        // The size counts bytes: "*" is taken, "ab" is refused, and so is a single character that
        // UTF-8 encodes in two bytes. The throw comes before the setter, so the old character
        // stays.
        if (t.size() > 1) throw EConvertError("Invalid property value");
        (static_cast<C*>(o)->*setter)(t.empty() ? '\0' : t[0]);
      },
      std::string());
}

// A picture property stored as the bytes of a picture file (PNG when
// written).
TPropertyInfo PictureProperty(const std::string& name, std::function<TPicture*(TObject*)> get) {
  // The string serves here as a plain byte container, not as text. Both directions copy by
  // iterator range, so zero bytes inside the picture data survive; going through a C string would
  // cut the data at the first one.
  TPropertyInfo p = ValueProperty(
      name, pkBinary, "TPicture",
      [get](const TObject* o) {
        // The const_cast is needed because `get` takes a mutable object, while a property getter
        // is handed a const one.
        std::vector<std::uint8_t> bytes = get(const_cast<TObject*>(o))->SaveToBytes();
        return std::string(bytes.begin(), bytes.end());
      },
      [get](TObject* o, const std::string& t) {
        get(o)->LoadFromBytes(std::vector<std::uint8_t>(t.begin(), t.end()));
      },
      std::string());
  return p;
}

// Enum receives only names and no values, so a name's place in the list stands for the enum value:
// "bsNone" is 0 and "bsSingle" is 1. Keep these lists in the order of their enums, or a value will
// be written under another's name. They are built during static initialisation, so
// RegisterStdControlClasses must not be called from a static initialiser in another source file.
const std::vector<std::string> kBorderStyles = {"bsNone", "bsSingle"};
const std::vector<std::string> kAlignments = {"taLeftJustify", "taRightJustify", "taCenter"};

void RegisterEdits() {
  // TWinControl comes first because TCustomEdit below names it as its parent, as TScrollBar does
  // in RegisterLists.
  TClassRegistrar<TWinControl>("TWinControl", "TControl")
      .Prop("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth, 0);
  // The registrar is kept in a variable because PasswordChar is added through its Info() after the
  // chained calls.
  TClassRegistrar<TCustomEdit> edit("TCustomEdit", "TWinControl");
  edit.Prop("Text", &TCustomEdit::GetText, &TCustomEdit::SetText, "")
      .Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0)
      .Enum("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase,
            {"ecNormal", "ecUpperCase", "ecLowerCase"}, std::optional{ecNormal}, "TEditCharCase")
      .Prop("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false)
      .Prop("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, true)
      .Prop("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize, true)
      .Prop("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection, true)
      .Enum("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, kBorderStyles,
            std::optional{bsSingle}, "TBorderStyle");
  // Added by hand, since the character has to be written as a string of length nought or one,
  // which CharProperty takes care of.
  edit.Info().AddProperty(CharProperty<TCustomEdit>("PasswordChar", &TCustomEdit::PasswordChar,
                                                    &TCustomEdit::SetPasswordChar));
  TClassRegistrar<TEdit>("TEdit", "TCustomEdit");
  TClassRegistrar<TCustomMaskEdit>("TCustomMaskEdit", "TCustomEdit")
      .Prop("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask, "");
  TClassRegistrar<TMaskEdit>("TMaskEdit", "TCustomMaskEdit");
  // Lines is given with a getter alone: the strings object belongs to the memo, and its contents
  // are changed in place rather than the object being replaced.
  TClassRegistrar<TCustomMemo>("TCustomMemo", "TCustomEdit")
      .Object("Lines", &TCustomMemo::Lines, "TStrings")
      .Enum("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars,
            {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, std::optional{ssNone},
            "TScrollStyle")
      .Prop("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, true)
      .Prop("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns, true)
      .Prop("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs, false)
      .Enum("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment, kAlignments,
            std::optional{taLeftJustify}, "TAlignment");
  // The memo's text is its Lines.
  TPropertyInfo text = *FindClassInfo("TCustomEdit")->FindProperty("Text");
  // `text` is a copy, so turning off Stored here leaves the entry of TCustomEdit alone, and a
  // TEdit still stores its Text. The copy keeps the getter and setter, so a memo's Text can still
  // be read and set by name. FindClassInfo and FindProperty are dereferenced at once, which is why
  // TCustomEdit has to be registered above with its Text.
  text.Stored = [](const TObject*) { return false; };
  // TCustomMemo is named a second time only to reach its Info() and add the changed Text, which
  // then stands in front of the inherited one.
  TClassRegistrar<TCustomMemo>("TCustomMemo", "TCustomEdit").Info().AddProperty(text);
  TClassRegistrar<TMemo>("TMemo", "TCustomMemo");
}

void RegisterLists() {
  // ItemHeight is the one plain value here given without a default, so there is no fixed height to
  // compare it with. The Style names follow the order of the enum, as in every Enum call.
  TClassRegistrar<TCustomListBox>("TCustomListBox", "TCustomControl")
      .Enum("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle,
            {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"}, std::optional{lbStandard},
            "TListBoxStyle")
      .Prop("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
      .Prop("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted, false)
      .Object("Items", &TCustomListBox::Items, "TStrings")
      .Prop("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect, false)
      .Prop("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect,
            true)
      .Prop("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight,
            false)
      .Enum("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle,
            kBorderStyles, std::optional{bsSingle}, "TBorderStyle");
  TClassRegistrar<TListBox>("TListBox", "TCustomListBox");
  // ItemIndex points into Items and is listed after it; its default of -1 means that no item is
  // chosen. The item height again has no default.
  TClassRegistrar<TCustomComboBox>("TCustomComboBox", "TCustomControl")
      .Enum("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle,
            {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
            std::optional{csDropDown}, "TComboBoxStyle")
      .Prop("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight)
      .Prop("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted, false)
      .Object("Items", &TCustomComboBox::Items, "TStrings")
      .Prop("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex, -1)
      .Prop("Text", &TCustomComboBox::GetText, &TCustomComboBox::SetText, "")
      .Prop("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount, 8)
      .Prop("AutoComplete", &TCustomComboBox::AutoComplete, &TCustomComboBox::SetAutoComplete, true)
      .Prop("AutoDropDown", &TCustomComboBox::AutoDropDown, &TCustomComboBox::SetAutoDropDown,
            false)
      .Prop("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength, 0)
      .Enum("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase,
            {"ecNormal", "ecUpperCase", "ecLowerCase"}, std::optional{ecNormal}, "TEditCharCase");
  TClassRegistrar<TComboBox>("TComboBox", "TCustomComboBox");
  // Position has a meaning only within Min and Max, so the two limits are listed ahead of it.
  TClassRegistrar<TScrollBar>("TScrollBar", "TWinControl")
      .Enum("Kind", &TScrollBar::Kind, &TScrollBar::SetKind, {"sbHorizontal", "sbVertical"},
            std::optional{sbHorizontal}, "TScrollBarKind")
      .Prop("Min", &TScrollBar::Min, &TScrollBar::SetMin, 0)
      .Prop("Max", &TScrollBar::Max, &TScrollBar::SetMax, 100)
      .Prop("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize, 0)
      .Prop("Position", &TScrollBar::Position, &TScrollBar::SetPosition, 0)
      .Prop("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange, 1)
      .Prop("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange, 1);
}

void RegisterButtons() {
  // Has no properties of its own, but the button classes below name it as their parent, so it
  // needs an entry.
  TClassRegistrar<TButtonControl>("TButtonControl", "TCustomControl");
  TClassRegistrar<TButton>("TButton", "TButtonControl")
      .Prop("Default", &TButton::Default, &TButton::SetDefault, false)
      .Prop("Cancel", &TButton::Cancel, &TButton::SetCancel, false)
      .Prop("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0);
  // Kept in a variable so that the hand-built Checked can be added to the same entry further down.
  TClassRegistrar<TCustomCheckBox> check("TCustomCheckBox", "TButtonControl");
  check
      .Enum("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState,
            {"cbUnchecked", "cbChecked", "cbGrayed"}, std::optional{cbUnchecked}, "TCheckBoxState")
      .Prop("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed, false)
      .Enum("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment, kAlignments,
            std::optional{taRightJustify}, "TAlignment");
  // Checked is State seen as a Boolean: read, not stored.
  TPropertyInfo checked = ValueProperty(
      "Checked", pkBoolean, "Boolean",
      [](const TObject* o) {
        return PropBoolToText(static_cast<const TCustomCheckBox*>(o)->Checked());
      },
      [](TObject* o, const std::string& t) {
        static_cast<TCustomCheckBox*>(o)->SetChecked(PropTextToBool(t));
      });
  // State alone is stored because it has three values and a Boolean has two. If Checked were
  // stored as well, setting it after State could turn cbGrayed into one of the other two.
  checked.Stored = [](const TObject*) { return false; };
  check.Info().AddProperty(checked);
  TClassRegistrar<TCheckBox>("TCheckBox", "TCustomCheckBox");
  // A radio button has no State property, so its Checked is an ordinary stored value with the
  // default false, unlike that of the check box.
  TClassRegistrar<TRadioButton>("TRadioButton", "TButtonControl")
      .Prop("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked, false)
      .Enum("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment, kAlignments,
            std::optional{taRightJustify}, "TAlignment");
  // The defaults repeat what a new TSpeedButton holds, such as spacing 4, margin -1 and one glyph,
  // so a change to the member initialisers must be made here too.
  TClassRegistrar<TSpeedButton> speed("TSpeedButton", "TGraphicControl");
  // GroupIndex has to be set before Down, because SetDown turns true into false while the index is
  // 0. Setting Down to true and then GroupIndex to 1 leaves the button up; the other way round it
  // ends up down.
  speed.Prop("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex, 0)
      .Prop("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp, false)
      .Prop("Down", &TSpeedButton::Down, &TSpeedButton::SetDown, false)
      .Prop("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat, false)
      .Prop("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs, 1)
      .Enum("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout,
            {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"},
            std::optional{blGlyphLeft}, "TButtonLayout")
      .Prop("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing, 4)
      .Prop("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin, -1);
  // Setting Glyph can also change NumGlyphs, since SetGlyph derives the count from the shape of
  // the strip: after NumGlyphs 1, a 64 by 16 bitmap leaves it at 4.
  speed.Info().AddProperty(ValueProperty(
      "Glyph", pkBinary, "TBitmap",
      [](const TObject* o) {
        // Glyph() is not a const method, so the const has to be cast away although the glyph is
        // only read.
        auto* b = const_cast<TSpeedButton*>(static_cast<const TSpeedButton*>(o));
        // No picture is written as an empty string, the same form that the setter below reads as
        // no picture.
        if (b->Glyph()->Empty()) return std::string();
        std::vector<std::uint8_t> bytes = b->Glyph()->SaveToBytes();
        return std::string(bytes.begin(), bytes.end());
      },
      [](TObject* o, const std::string& t) {
        // The bytes are decoded into a local bitmap first. If decoding throws, SetGlyph is not
        // reached and the button keeps its old picture.
        TBitmap glyph;
        // Empty text skips the decoding and leaves the bitmap empty, so assigning it clears the
        // glyph.
        if (!t.empty())
          glyph.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(t.data()), t.size());
        // Goes through SetGlyph rather than writing to Glyph(), so that the picture count is
        // worked out and the button is repainted.
        static_cast<TSpeedButton*>(o)->SetGlyph(glyph);
      },
      std::string()));
}

void RegisterStatics() {
  // The group box classes add no properties; TCustomRadioGroup below builds on this entry.
  TClassRegistrar<TCustomGroupBox>("TCustomGroupBox", "TCustomControl");
  TClassRegistrar<TGroupBox>("TGroupBox", "TCustomGroupBox");
  // Items is changed in place like the other string lists, and ItemIndex counts into it, with -1
  // for no choice.
  TClassRegistrar<TCustomRadioGroup>("TCustomRadioGroup", "TCustomGroupBox")
      .Object("Items", &TCustomRadioGroup::Items, "TStrings")
      .Prop("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns, 1)
      .Prop("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex, -1);
  TClassRegistrar<TRadioGroup>("TRadioGroup", "TCustomRadioGroup");
  // FocusControl refers to another component, so it is registered with Component, which is given
  // the class name expected of the target. Alignment defaults to the left here, while check boxes
  // and radio buttons default to taRightJustify.
  TClassRegistrar<TCustomLabel>("TCustomLabel", "TGraphicControl")
      .Enum("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment, kAlignments,
            std::optional{taLeftJustify}, "TAlignment")
      .Enum("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout,
            {"tlTop", "tlCenter", "tlBottom"}, std::optional{tlTop}, "TTextLayout")
      .Prop("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize, true)
      .Prop("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, false)
      .Prop("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent, false)
      .Prop("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar, true)
      .Component("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl,
                 "TWinControl");
  TClassRegistrar<TLabel>("TLabel", "TCustomLabel");
  // The plain switches are chained on the variable, and the picture, which needs the byte form, is
  // added after them.
  TClassRegistrar<TImage> image("TImage", "TGraphicControl");
  image.Prop("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize, false)
      .Prop("Stretch", &TImage::Stretch, &TImage::SetStretch, false)
      .Prop("Center", &TImage::Center, &TImage::SetCenter, false)
      .Prop("Proportional", &TImage::Proportional, &TImage::SetProportional, false)
      .Prop("Transparent", &TImage::Transparent, &TImage::SetTransparent, false);
  // The lambda casts to TImage without a check, which holds as long as the property is only used
  // on a TImage or a class derived from it.
  image.Info().AddProperty(
      PictureProperty("Picture", [](TObject* o) { return static_cast<TImage*>(o)->Picture(); }));
  // Like the scroll bar, it lists Min and Max ahead of the Position that lies between them.
  TClassRegistrar<TProgressBar>("TProgressBar", "TCustomControl")
      .Prop("Min", &TProgressBar::Min, &TProgressBar::SetMin, 0)
      .Prop("Max", &TProgressBar::Max, &TProgressBar::SetMax, 100)
      .Prop("Position", &TProgressBar::Position, &TProgressBar::SetPosition, 0)
      .Prop("Step", &TProgressBar::Step, &TProgressBar::SetStep, 10)
      .Enum("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation,
            {"pbHorizontal", "pbVertical"}, std::optional{pbHorizontal}, "TProgressBarOrientation")
      .Prop("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth, false);
  // The default is written 1000u so that it has an unsigned type, unlike the signed defaults
  // elsewhere. A new timer counts as enabled, so a disabled one differs from its default.
  TClassRegistrar<TTimer>("TTimer", "TComponent")
      .Prop("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true)
      .Prop("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000u);
}

void RegisterMenus() {
  // Kept in a variable because ShortCut needs its own conversion and is added through Info()
  // below.
  TClassRegistrar<TMenuItem> item("TMenuItem", "TComponent");
  item.Prop("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, "")
      .Prop("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false)
      .Prop("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false)
      .Prop("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false)
      .Prop("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, 0)
      .Prop("Default", &TMenuItem::Default, &TMenuItem::SetDefault, false)
      .Prop("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true)
      .Prop("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true)
      .Prop("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1)
      .Prop("Hint", &TMenuItem::Hint, &TMenuItem::SetHint, "");
  // A short-cut reads and writes as its text ("Ctrl+S"); a number is taken
  // too.
  item.Info().AddProperty(ValueProperty(
      "ShortCut", pkString, "TShortCut",
      [](const TObject* o) { return ShortCutToText(static_cast<const TMenuItem*>(o)->ShortCut()); },
      [](TObject* o, const std::string& t) {
        // Empty text passes both tests below and leaves scNone, so it removes the short-cut.
        TShortCut sc = scNone;
        // Text made only of digits is taken as the packed value: "16467" is 0x4053, which is
        // scCtrl with the key 0x53, the same as "Ctrl+S". Other text goes through TextToShortCut,
        // where scNone means that it was not understood. That case throws before SetShortCut, so
        // the item keeps the short-cut it had.
        if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
          sc = static_cast<TShortCut>(PropTextToInt(t));
        else if (!t.empty() && (sc = TextToShortCut(t)) == scNone)
          throw EConvertError("'" + t + "' is not a short-cut");
        static_cast<TMenuItem*>(o)->SetShortCut(sc);
      },
      std::string()));
  // OwnerDraw is registered once on TMenu, the parent that both the main menu and the pop-up menu
  // name.
  TClassRegistrar<TMenu>("TMenu", "TComponent")
      .Prop("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw, false);
  TClassRegistrar<TMainMenu>("TMainMenu", "TMenu");
  TClassRegistrar<TPopupMenu>("TPopupMenu", "TMenu")
      .Prop("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true)
      .Enum("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment,
            {"paLeft", "paRight", "paCenter"}, std::optional{paLeft}, "TPopupAlignment");
  // PopupMenu is registered among the menus because it refers to one. It sits on TControl, so
  // controls without a window, such as labels and speed buttons, have it too.
  TClassRegistrar<TControl>("TControl", "TComponent")
      .Component("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu, "TPopupMenu");
  // Menu expects a TMainMenu, whereas PopupMenu above expects a TPopupMenu; the class names keep
  // the two kinds apart.
  TClassRegistrar<TForm>("TForm", "TCustomControl")
      .Component("Menu", &TForm::Menu, &TForm::SetMenu, "TMainMenu");
}

void RegisterToolBars() {
  // The default button size of 23 by 22 is the size that the TSpeedButton constructor sets.
  TClassRegistrar<TToolBar>("TToolBar", "TCustomControl")
      .Prop("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth, 23)
      .Prop("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight, 22)
      .Prop("Flat", &TToolBar::Flat, &TToolBar::SetFlat, false)
      .Prop("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable, true)
      .Prop("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions, false)
      .Prop("List", &TToolBar::List, &TToolBar::SetList, false)
      .Prop("AutoSize", &TToolBar::AutoSize, &TToolBar::SetAutoSize, false);
  // Names TSpeedButton as its parent, so only what a tool button adds is listed here.
  // RegisterButtons therefore runs before this function.
  TClassRegistrar<TToolButton>("TToolButton", "TSpeedButton")
      .Enum("Style", &TToolButton::Style, &TToolButton::SetStyle,
            {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"},
            std::optional{tbsButton}, "TToolButtonStyle")
      .Prop("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped, false)
      .Prop("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex, -1)
      .Component("MenuItem", &TToolButton::MenuItem, &TToolButton::SetMenuItem, "TMenuItem")
      .Component("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu,
                 "TPopupMenu");
}

// Title is registered on TCommonDialog, the parent of the open, folder and print dialogs, so none
// of them repeats it.
void RegisterDialogs() {
  TClassRegistrar<TCommonDialog>("TCommonDialog", "TComponent")
      .Prop("Title", &TCommonDialog::Title, &TCommonDialog::SetTitle, "");
  TClassRegistrar<TOpenDialog> open("TOpenDialog", "TCommonDialog");
  // FilterIndex counts from 1, so its default picks the first filter.
  open.Prop("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName, "")
      .Prop("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir, "")
      .Prop("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter, "")
      .Prop("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex, 1)
      .Prop("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt, "");
  // A set goes through SetProperty, which gets the names in the order of the options. The default
  // holds ofHideReadOnly, so an empty set differs from the default.
  open.Info().AddProperty(SetProperty<TOpenDialog, TOpenOption>(
      "Options", &TOpenDialog::Options, &TOpenDialog::SetOptions,
      {"ofOverwritePrompt", "ofFileMustExist", "ofPathMustExist", "ofNoChangeDir",
       "ofHideReadOnly"},
      TOpenOptions{ofHideReadOnly}));
  // A save dialog has the same properties as an open dialog and adds none.
  TClassRegistrar<TSaveDialog>("TSaveDialog", "TOpenDialog");
  TClassRegistrar<TFolderDialog>("TFolderDialog", "TCommonDialog")
      .Prop("InitialDir", &TFolderDialog::InitialDir, &TFolderDialog::SetInitialDir, "")
      .Prop("Path", &TFolderDialog::Path, &TFolderDialog::SetPath, "")
      .Prop("AllowNewDir", &TFolderDialog::AllowNewDir, &TFolderDialog::SetAllowNewDir, false);
  // One copy is the default; both page limits start at 0.
  TClassRegistrar<TPrintDialog>("TPrintDialog", "TCommonDialog")
      .Prop("Copies", &TPrintDialog::Copies, &TPrintDialog::SetCopies, 1)
      .Prop("Collate", &TPrintDialog::Collate, &TPrintDialog::SetCollate, false)
      .Prop("MinPage", &TPrintDialog::MinPage, &TPrintDialog::SetMinPage, 0)
      .Prop("MaxPage", &TPrintDialog::MaxPage, &TPrintDialog::SetMaxPage, 0);
}

}  // namespace

// The order puts each parent registered here ahead of its children: TWinControl in RegisterEdits
// comes before TScrollBar in RegisterLists, and TSpeedButton in RegisterButtons before TToolButton
// in RegisterToolBars. Keep to that when adding a group or moving a class.
void RegisterStdControlClasses() {
  RegisterDialogs();
  RegisterMenus();
  RegisterEdits();
  RegisterLists();
  RegisterButtons();
  RegisterToolBars();
  RegisterStatics();
}
