/*
 * Describes the skinned controls to the class registry, so that their properties can be read and
 * written by name. Each Register function opens a registrar with a class name and its parent's
 * name, chains on the plain, enumerated and component properties, and adds bitmaps, pictures and
 * colours through Info() as finished property records. Each record pairs a getter with a setter
 * working on a plain TObject, which is cast to the registered class without a check. The one
 * public function runs the whole set once, and the order inside it keeps the parents registered
 * here ahead of the classes that name them.
 */
#include "ui/skin/skin_control_classes.h"

#include "platform/gui/gui_classes.h"
#include "platform/gui/property_helpers.h"
#include "platform/gui/std_control_classes.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/side_channel.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_check_box.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_mdi.h"
#include "ui/skin/skin_group_box.h"
#include "ui/skin/skin_panel.h"

namespace {

const std::vector<std::string> kAlignments = {"taLeftJustify", "taRightJustify", "taCenter"};

// A bitmap property stored as the bytes of a picture file.
template <class C>
TPropertyInfo BitmapProperty(const std::string& name, const TBitmap& (C::*get)() const,
                             void (C::*set)(const TBitmap&)) {
  // The string is only a container for bytes, built from a begin and an end, so zero bytes inside
  // the picture are kept. The lambdas hold copies of the member pointers and may outlive this
  // call. The object handed to them must really be a C, because the static_cast does not test it.
  return ValueProperty(
      name, pkBinary, "TBitmap",
      [get](const TObject* o) {
        const TBitmap& b = (static_cast<const C*>(o)->*get)();
        // A bitmap without a picture is handed out as no bytes instead of being encoded, and the
        // setter below turns no bytes back into an empty bitmap, so the absence of a picture
        // survives saving and loading.
        if (b.Empty()) return std::string();
        std::vector<std::uint8_t> bytes = b.SaveToBytes();
        return std::string(bytes.begin(), bytes.end());
      },
      [set](TObject* o, const std::string& t) {
        // The bitmap starts out empty and is filled only when there are bytes, so LoadFromBytes is
        // not called with a length of zero. The control's setter is called either way, which is
        // how no bytes replace a picture set earlier.
        TBitmap b;
        if (!t.empty()) b.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(t.data()), t.size());
        (static_cast<C*>(o)->*set)(b);
      },
      std::string());
}

// Wraps a typed getter and setter of C in functions over TObject, as ColorProperty takes them. The
// calls in this file all leave def out, so none of these colours declares a default value.
template <class C>
TPropertyInfo Colour(const std::string& name, TColor (C::*get)() const, void (C::*set)(TColor),
                     std::optional<TColor> def = std::nullopt) {
  return ColorProperty(
      name, [get](const TObject* o) { return (static_cast<const C*>(o)->*get)(); },
      [set](TObject* o, TColor c) { (static_cast<C*>(o)->*set)(c); }, def);
}

// UIStyle and FileTheme, as every skinned control publishes them.
template <class C>
void Look(TClassRegistrar<C>& r) {
  // C must offer these four accessors itself or inherit them. The empty optional declares no
  // default for UIStyle, in contrast to the enumerations below that name one.
  r.Enum("UIStyle", &C::UIStyle, &C::SetUIStyle, UIStyleNames(), std::optional<TscUIStyle>(), "TscUIStyle")
      .Component("FileTheme", &C::FileTheme, &C::SetFileTheme, "TscFileTheme");
}

// What the buttons share is published once on TscCustomButton, and the three classes that name it
// as their parent add only what is their own. The tool bar speed button stands apart: its parent
// is TCustomPanel and it gets neither UIStyle nor FileTheme here.
void RegisterButtons() {
  TClassRegistrar<TscCustomButton> base("TscCustomButton", "TCustomControl");
  Look(base);
  // The last argument is the declared default, and leaving it out, as for Transparent, declares
  // none. The defaults are literals and are not read from the control, so a changed initial value
  // in the class has to be repeated here.
  base.Prop("AutoSize", &TscCustomButton::AutoSize, &TscCustomButton::SetAutoSize, false)
      .Prop("Cancel", &TscCustomButton::Cancel, &TscCustomButton::SetCancel, false)
      .Prop("Default", &TscCustomButton::Default, &TscCustomButton::SetDefault, false)
      .Prop("Transparent", &TscCustomButton::Transparent, &TscCustomButton::SetTransparent)
      .Prop("ModalResult", &TscCustomButton::ModalResult, &TscCustomButton::SetModalResult, 0)
      .Prop("FocusedRectMargin", &TscCustomButton::FocusedRectMargin,
            &TscCustomButton::SetFocusedRectMargin, 2)
      .Prop("MouseContinuouslyDownInterval", &TscCustomButton::MouseContinuouslyDownInterval,
            &TscCustomButton::SetMouseContinuouslyDownInterval, 100);

  TClassRegistrar<TscButton> button("TscButton", "TscCustomButton");
  // The names are a bare list without values, so their order is their only tie to the enumerators.
  // A new layout must take the same place here as in the enumeration.
  button.Enum("Layout", &TscButton::Layout, &TscButton::SetLayout,
              {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"},
              std::optional{blGlyphLeft}, "TButtonLayout")
      .Prop("Spacing", &TscButton::Spacing, &TscButton::SetSpacing, 4)
      .Prop("ResHandle", &TscButton::ResHandle, &TscButton::SetResHandle, 0);
  // The chained calls take member pointers, while BitmapProperty returns a finished record. That
  // is why the registrar is kept in a named variable and the record is added through Info().
  button.Info().AddProperty(BitmapProperty<TscButton>("Glyph", &TscButton::GetGlyph,
                                                      &TscButton::SetGlyph));

  TClassRegistrar<TscImageButton> image("TscImageButton", "TscCustomButton");
  // UIStyle is published again although the parent already has it, because reading differs: it
  // goes through ImageUIStyle, while writing still uses the base class's SetUIStyle.
  image
      .Enum("UIStyle", &TscImageButton::ImageUIStyle, &TscCustomButton::SetUIStyle, UIStyleNames(),
            std::optional<TscUIStyle>(), "TscUIStyle")
      .Prop("Stretch", &TscImageButton::Stretch, &TscImageButton::SetStretch, false)
      .Prop("DrawFocused", &TscImageButton::DrawFocused, &TscImageButton::SetDrawFocused, false);
  // The position in this array ties three things together: the published name, the getter chosen
  // below and the slot given to SetPicture. For example, i = 2 is published as "PicMouseDown",
  // reads PicMouseDown() and writes slot 2. Another picture needs a new name, a higher loop bound
  // and another branch in the getter. The lambdas capture i by value because they are used after
  // the loop has ended.
  const char* const pictures[] = {"PicNormal", "PicMouseOn", "PicMouseDown", "PicDisabled"};
  for (int i = 0; i < 4; ++i)
    image.Info().AddProperty(ValueProperty(
        pictures[i], pkBinary, "TPicture",
        [i](const TObject* o) {
          const auto* b = static_cast<const TscImageButton*>(o);
          // Slots 0 to 2 are tested by number and the last branch takes whatever is left, which
          // with the loop's bound is 3. The pointer is used at once, so the button must hold a
          // picture object for each slot, even one without an image.
          TPicture* p = i == 0 ? b->PicNormal() : i == 1 ? b->PicMouseOn()
                                              : i == 2   ? b->PicMouseDown()
                                                         : b->PicDisabled();
          std::vector<std::uint8_t> bytes = p->SaveToBytes();
          return std::string(bytes.begin(), bytes.end());
        },
        [i](TObject* o, const std::string& t) {
          TBitmap b;
          if (!t.empty())
            b.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(t.data()), t.size());
          // Called even when there were no bytes, so storing nothing puts an empty bitmap in slot
          // i.
          static_cast<TscImageButton*>(o)->SetPicture(i, b);
        },
        std::string()));

  // Nothing is added through Info() afterwards, so the registrar can be a temporary that lives for
  // this one statement.
  TClassRegistrar<TscArrowButton>("TscArrowButton", "TscCustomButton")
      .Enum("Arrow", &TscArrowButton::Arrow, &TscArrowButton::SetArrow, {"scUp", "scDown"},
            std::optional{scUp}, "TscArrowButtonType");

  TClassRegistrar<TscToolBarSpeedButton> speed("TscToolBarSpeedButton", "TCustomPanel");
  speed.Info().AddProperty(BitmapProperty<TscToolBarSpeedButton>(
      "Glyph", &TscToolBarSpeedButton::GetGlyph, &TscToolBarSpeedButton::SetGlyph));
  speed.Info().AddProperty(Colour<TscToolBarSpeedButton>("ToColor", &TscToolBarSpeedButton::ToColor,
                                                         &TscToolBarSpeedButton::SetToColor));
}

void RegisterMarks() {
  TClassRegistrar<TscCheckBox> check("TscCheckBox", "TCustomControl");
  Look(check);
  // Checked knows two values and State three, cbGrayed being the one a bool cannot express. Both
  // are published, and their defaults, false and cbUnchecked, agree.
  check.Prop("Checked", &TscCheckBox::Checked, &TscCheckBox::SetChecked, false)
      .Prop("AutoSize", &TscCheckBox::AutoSize, &TscCheckBox::SetAutoSize, true)
      .Prop("Transparent", &TscCheckBox::Transparent, &TscCheckBox::SetTransparent, false)
      .Enum("State", &TscCheckBox::State, &TscCheckBox::SetState,
            {"cbUnchecked", "cbChecked", "cbGrayed"}, std::optional{cbUnchecked},
            "TCheckBoxState");
  TClassRegistrar<TscRadioButton>("TscRadioButton", "TscCheckBox")
      .Prop("GroupIndex", &TscRadioButton::GroupIndex, &TscRadioButton::SetGroupIndex, 0);
}

// Two separate families: TscCustomPanel with its picture, which publishes no look of its own, and
// TscPanel, which comes straight from TCustomPanel and does.
void RegisterPanels() {
  TClassRegistrar<TscCustomPanel> base("TscCustomPanel", "TCustomPanel");
  base.Prop("Transparent", &TscCustomPanel::Transparent, &TscCustomPanel::SetTransparent, false)
      .Prop("AutoSize", &TscCustomPanel::AutoSize, &TscCustomPanel::SetAutoSize, false)
      .Enum("DrawStyle", &TscCustomPanel::DrawStyle, &TscCustomPanel::SetDrawStyle,
            {"scNormal", "scStretch", "scTile"}, std::optional{scNormal}, "TscDrawStyle");
  // BitmapProperty does not fit here, since it wants a getter returning a const TBitmap& and
  // Picture() returns a pointer. Only reading goes through that pointer, which must not be null;
  // writing hands SetPicture a bitmap, as for the buttons.
  base.Info().AddProperty(ValueProperty(
      "Picture", pkBinary, "TPicture",
      [](const TObject* o) {
        std::vector<std::uint8_t> bytes =
            static_cast<const TscCustomPanel*>(o)->Picture()->SaveToBytes();
        return std::string(bytes.begin(), bytes.end());
      },
      [](TObject* o, const std::string& t) {
        TBitmap b;
        if (!t.empty()) b.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(t.data()), t.size());
        static_cast<TscCustomPanel*>(o)->SetPicture(b);
      },
      std::string()));
  TClassRegistrar<TscImagePanel>("TscImagePanel", "TscCustomPanel");

  TClassRegistrar<TscPanel> panel("TscPanel", "TCustomPanel");
  Look(panel);
  // The published Height is bound to PanelHeight and SetPanelHeight, so a description that sets
  // Height goes through the panel's own accessor.
  panel.Prop("ShowButton", &TscPanel::ShowButton, &TscPanel::SetShowButton, true)
      .Prop("Height", &TscPanel::PanelHeight, &TscPanel::SetPanelHeight);
  panel.Info().AddProperty(Colour<TscPanel>("BorderColor", &TscPanel::BorderColor,
                                            &TscPanel::SetBorderColor));
  panel.Info().AddProperty(Colour<TscPanel>("CaptionFontColor", &TscPanel::CaptionFontColor,
                                            &TscPanel::SetCaptionFontColor));
}

void RegisterSideChannel() {
  TClassRegistrar<TscSideChannel> side("TscSideChannel", "TCustomPanel");
  Look(side);
  // Two published names differ from their accessors: Width is bound to FullWidth and Align to
  // ChannelAlign, whose type is the channel's own enumeration of scLeft and scRight. Width
  // declares no default.
  side.Prop("ShowButton", &TscSideChannel::ShowButton, &TscSideChannel::SetShowButton, true)
      .Prop("Popped", &TscSideChannel::Popped, &TscSideChannel::SetPopped, false)
      .Prop("Width", &TscSideChannel::FullWidth, &TscSideChannel::SetFullWidth)
      .Prop("SideBarWidth", &TscSideChannel::SideBarWidth, &TscSideChannel::SetSideBarWidth, 10)
      .Enum("Align", &TscSideChannel::ChannelAlign, &TscSideChannel::SetChannelAlign,
            {"scLeft", "scRight"}, std::optional{scLeft}, "TscSideChannelAlign")
      .Prop("StayOn", &TscSideChannel::StayOn, &TscSideChannel::SetStayOn, false)
      .Enum("PopupMode", &TscSideChannel::PopupMode, &TscSideChannel::SetPopupMode,
            {"scMouseOn", "scMouseClick"}, std::optional{scMouseOn}, "TscSideChannelPopupMode")
      .Prop("QuickMove", &TscSideChannel::QuickMove, &TscSideChannel::SetQuickMove, false);
  side.Info().AddProperty(Colour<TscSideChannel>("BorderColor", &TscSideChannel::BorderColor,
                                                 &TscSideChannel::SetBorderColor));
  side.Info().AddProperty(Colour<TscSideChannel>("SideBarColor", &TscSideChannel::SideBarColor,
                                                 &TscSideChannel::SetSideBarColor));
  side.Info().AddProperty(Colour<TscSideChannel>(
      "CaptionFontColor", &TscSideChannel::CaptionFontColor, &TscSideChannel::SetCaptionFontColor));
}

void RegisterGroups() {
  TClassRegistrar<TscCustomGroupBox> box("TscCustomGroupBox", "TscCustomPanel");
  // The parent, TscCustomPanel, publishes no look, so the group box has to add it; the classes
  // below that name the group box as their parent do not repeat it.
  Look(box);
  box.Prop("Caption", &TscCustomGroupBox::GroupCaption, &TscCustomGroupBox::SetGroupCaption, "");
  box.Info().AddProperty(Colour<TscCustomGroupBox>("BorderColor", &TscCustomGroupBox::BorderColor,
                                                   &TscCustomGroupBox::SetBorderColor));
  box.Info().AddProperty(Colour<TscCustomGroupBox>("FontColor", &TscCustomGroupBox::FontColor,
                                                   &TscCustomGroupBox::SetFontColor));
  TClassRegistrar<TscGroupBox>("TscGroupBox", "TscCustomGroupBox");

  TClassRegistrar<TscCheckGroup> check("TscCheckGroup", "TscCustomGroupBox");
  // Items has a getter and no setter: the list stays the group's own object, and its lines are
  // changed in place. Cursor further down is bound to ItemCursor.
  check.Object("Items", &TscCheckGroup::Items, "TStrings")
      .Prop("Columns", &TscCheckGroup::Columns, &TscCheckGroup::SetColumns, 1)
      .Prop("TopMargin", &TscCheckGroup::TopMargin, &TscCheckGroup::SetTopMargin, 8)
      .Prop("Cursor", &TscCheckGroup::ItemCursor, &TscCheckGroup::SetItemCursor, 0);
  TClassRegistrar<TscRadioGroup>("TscRadioGroup", "TscCheckGroup")
      .Prop("ItemIndex", &TscRadioGroup::ItemIndex, &TscRadioGroup::SetItemIndex, -1);
  // The two button classes add no properties. Their parents, TscCheckBox and TscRadioButton, come
  // from RegisterMarks.
  TClassRegistrar<TscCheckGroupButton>("TscCheckGroupButton", "TscCheckBox");
  TClassRegistrar<TscRadioGroupButton>("TscRadioGroupButton", "TscRadioButton");
}

void RegisterSkinForm() {
  TClassRegistrar<TscForm> form("TscForm", "TCustomPanel");
  Look(form);
  // BorderWidth is bound to FrameBorderWidth. The sizes and corner settings declare no default,
  // unlike the two flags at either end of the chain.
  form.Prop("TitleBarVisible", &TscForm::TitleBarVisible, &TscForm::SetTitleBarVisible, true)
      .Prop("BorderWidth", &TscForm::FrameBorderWidth, &TscForm::SetFrameBorderWidth)
      .Prop("MenuBarHeight", &TscForm::MenuBarHeight, &TscForm::SetMenuBarHeight)
      .Prop("RoundCorner", &TscForm::RoundCorner, &TscForm::SetRoundCorner)
      .Prop("RoundCornerBottom", &TscForm::RoundCornerBottom, &TscForm::SetRoundCornerBottom)
      .Prop("UIStyleAutoUpdateSub", &TscForm::UIStyleAutoUpdateSub,
            &TscForm::SetUIStyleAutoUpdateSub, false);
  form.Info().AddProperty(
      Colour<TscForm>("BorderColor", &TscForm::BorderColor, &TscForm::SetBorderColor));
  form.Info().AddProperty(
      Colour<TscForm>("MenuBarColor", &TscForm::MenuBarColor, &TscForm::SetMenuBarColor));
  form.Info().AddProperty(
      Colour<TscForm>("MenuBarToColor", &TscForm::MenuBarToColor, &TscForm::SetMenuBarToColor));
  TClassRegistrar<TscTitleBar> bar("TscTitleBar", "TCustomPanel");
  Look(bar);
  // Registered under TComponent, not under a panel as TscForm is, so it repeats the title bar,
  // corner and colour properties it shares with TscForm instead of inheriting them.
  TClassRegistrar<TscMDIForm> mdi("TscMDIForm", "TComponent");
  Look(mdi);
  mdi.Prop("TitleBarVisible", &TscMDIForm::TitleBarVisible, &TscMDIForm::SetTitleBarVisible, true)
      .Prop("TitleBarDrawChildCaptions", &TscMDIForm::TitleBarDrawChildCaptions,
            &TscMDIForm::SetTitleBarDrawChildCaptions, true)
      .Prop("TitleBarDrawChildMenus", &TscMDIForm::TitleBarDrawChildMenus,
            &TscMDIForm::SetTitleBarDrawChildMenus, true)
      .Prop("RoundCorner", &TscMDIForm::RoundCorner, &TscMDIForm::SetRoundCorner)
      .Prop("RoundCornerBottom", &TscMDIForm::RoundCornerBottom, &TscMDIForm::SetRoundCornerBottom)
      .Prop("TitleBarDrawAppIcon", &TscMDIForm::TitleBarDrawAppIcon,
            &TscMDIForm::SetTitleBarDrawAppIcon, false)
      .Prop("TitleBarCustom", &TscMDIForm::TitleBarCustom, &TscMDIForm::SetTitleBarCustom, false);
  mdi.Info().AddProperty(
      Colour<TscMDIForm>("BorderColor", &TscMDIForm::BorderColor, &TscMDIForm::SetBorderColor));
  mdi.Info().AddProperty(
      Colour<TscMDIForm>("MenuBarColor", &TscMDIForm::MenuBarColor, &TscMDIForm::SetMenuBarColor));
  mdi.Info().AddProperty(Colour<TscMDIForm>("MenuBarToColor", &TscMDIForm::MenuBarToColor,
                                            &TscMDIForm::SetMenuBarToColor));
}

void RegisterControlClasses() {
  // The platform's classes come first because the skinned ones name them as parents.
  // RegisterGroups must stay behind RegisterMarks and RegisterPanels, whose classes it names as
  // parents.
  RegisterStdControlClasses();
  RegisterSkinForm();
  RegisterButtons();
  RegisterMarks();
  RegisterPanels();
  RegisterSideChannel();
  RegisterGroups();
  RegisterSkinBarClasses();
  RegisterSkinEditClasses();
}

}  // namespace

void RegisterSkinControlClasses() {
  // The comma expression gives the void call a value to initialise the static with, and the
  // language runs that initialisation once, even if several callers arrive together. Entering it
  // again while it is still running is undefined, so nothing called from here may construct a
  // control whose constructor calls this function, as TscDBGrid's does.
  static const bool registered = (RegisterControlClasses(), true);
  (void)registered;
}
