/*
 * Draws a form's title bar from pictures and turns mouse input on it into window actions. Choosing
 * a style or skin file rebuilds the sections and makes the buttons cut their state pictures again.
 * Painting then composes sections, buttons and caption in an off-screen bitmap and records where
 * each button landed; mouse handling tests against those recorded rectangles, so it reflects the
 * latest paint. Buttons and sections point back to their bar and request repaints through Changed,
 * which does nothing while building_ is set. The system menu runs the same button actions as a
 * click.
 */
#include "ui/skin/title_bar.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/message_dialog.h"
#include "platform/gui/window_system.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_values.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_mdi.h"

namespace {

bool IsMaximized(const TForm* Form) { return Form && Form->WindowState() == wsMaximized; }

}  // namespace

// --- Buttons -----------------------------------------------------------------------

TscTitleBarButton::TscTitleBarButton(TscTitleBar* Bar) : bar_(Bar) {}

void TscTitleBarButton::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  // Also replaces transparent_, and top_ for the standard types, with the look's values, so a
  // Transparent or Top of one's own has to be assigned after the style.
  UpdatePictures();
  if (bar_) bar_->Changed();
}

void TscTitleBarButton::SetButtonType(TscTitleBarBtnType Value) {
  // Drawing places a single control box at the left, so a second one is refused with a message and
  // the type stays as it was.
  if (Value == scControlBox && bar_) {
    for (int i = 0; i < bar_->ButtonCount(); ++i)
      if (bar_->Buttons(i)->ButtonType() == scControlBox) {
        MessageDlg("Sorry, only one button's ButtonType property can be \"scControlBox\"", mtError,
                   TMsgDlgButtons{mbOK});
        return;
      }
  }
  type_ = Value;
  UpdatePictures();
  if (bar_) bar_->Changed();
}

void TscTitleBarButton::SetTransparent(bool Value) {
  transparent_ = Value;
  if (bar_) bar_->Changed();
}

void TscTitleBarButton::SetTop(int Value) {
  top_ = Value;
  if (bar_) bar_->Changed();
}

void TscTitleBarButton::SetVisible(bool Value) {
  visible_ = Value;
  if (bar_) bar_->Changed();
}

// The title button picture is a strip of 18 equal pieces in groups of three: normal, mouse over,
// pressed. First is the 1-based piece for the normal state, so scClose with 16 takes pieces 16, 17
// and 18.
void TscTitleBarButton::SetStrip(int First) {
  TscFileTheme* theme = bar_ ? bar_->FileTheme() : nullptr;
  TscUIStyle effective = uiStyle_;
  if (TscFileTheme::UsesFileTheme(theme, uiStyle_, effective)) {
    theme->GetBitmapPart(kSkinPicTitleButtons, &normal_, First, 18);
    theme->GetBitmapPart(kSkinPicTitleButtons, &mouseOn_, First + 1, 18);
    theme->GetBitmapPart(kSkinPicTitleButtons, &mouseDown_, First + 2, 18);
    return;
  }
  // Uses effective instead of uiStyle_, because the built-in table has no column for
  // FromThemeFile.
  GetBuiltinThemeBitmapPart(effective, 5, &normal_, First, 18);
  GetBuiltinThemeBitmapPart(effective, 5, &mouseOn_, First + 1, 18);
  GetBuiltinThemeBitmapPart(effective, 5, &mouseDown_, First + 2, 18);
}

void TscTitleBarButton::UpdatePictures() {
  TscFileTheme* theme = bar_ ? bar_->FileTheme() : nullptr;
  TscUIStyle effective = uiStyle_;
  const bool file = TscFileTheme::UsesFileTheme(theme, uiStyle_, effective);
  transparent_ = file ? theme->GetBool(kSkinBoolTitleBtnTrans) : GetBuiltinThemeBool(effective, 6);
  // A custom button follows the look's transparency but keeps its own pictures and top, hence the
  // exit after the line above.
  if (type_ == scCustom) return;
  top_ = file ? theme->GetInteger(kSkinIntButtonPosY) : GetBuiltinThemeInt(effective, 9);
  switch (type_) {
    case scControlBox:
      SetStrip(1);
      break;
    case scHelp:
      SetStrip(4);
      break;
    case scMax:
      UpdateMaxPicture();
      break;
    case scMin:
      SetStrip(13);
      break;
    case scClose:
      SetStrip(16);
      break;
    default:
      break;
  }
}

void TscTitleBarButton::UpdateMaxPicture() {
  if (type_ != scMax) return;
  // A custom bar keeps the maximize picture even while its form is maximized.
  const bool restore = bar_ && !bar_->Custom() && IsMaximized(bar_->ParentForm());
  // Pieces 10 to 12 show restore, 7 to 9 maximize.
  SetStrip(restore ? 10 : 7);
}

void TscTitleBarButton::DoAction() {
  if (!bar_) return;
  TForm* form = bar_->ParentForm();
  if (!form) return;
  switch (type_) {
    case scMax: {
      bool allow = true;
      // The handler can veto by clearing allow; the window state and the picture then stay
      // untouched.
      if (bar_->OnMaxClick) bar_->OnMaxClick(bar_, allow);
      if (!allow) return;
      if (form->WindowState() == wsMaximized) {
        form->SetWindowState(wsNormal);
      } else {
        form->SetWindowState(wsMaximized);
        // Without a skinned panel the bar sizes the form to the work area itself. This follows
        // SetWindowState so that these bounds are the last ones applied.
        if (!bar_->IsOnSkinnedForm()) SetControlRect(form, SkinMaximizedBounds(GetWorkAreaRect()));
      }
      // The state has just flipped, so the button has to swap between its maximize and restore
      // pieces.
      UpdateMaxPicture();
      break;
    }
    case scMin: {
      bool allow = true;
      if (bar_->OnMinClick) bar_->OnMinClick(bar_, allow);
      if (!allow) return;
      TForm* main = Application ? Application->MainForm() : nullptr;
      // The main form is minimized through the system command, as its window menu would do it.
      // Other forms, or a main form without a window handle, just change their state.
      if (main && main == form && main->HandleAllocated())
        SendMessage(main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
      else
        form->SetWindowState(wsMinimized);
      break;
    }
    case scClose:
      form->Close();
      break;
    case scControlBox:
      if (controlBoxMenu_ && bar_->HandleAllocated()) {
        TPoint p = ::ClientToScreen(bar_->Handle(), {0, bar_->Height()});
        // Opens below the bar's left edge. With the form pushed partly off the left of the screen
        // X is negative and is raised to 0.
        controlBoxMenu_->Popup(std::max(p.X, 0), p.Y);
      }
      break;
    // Help and custom buttons do nothing here; MouseUp raises their events after this call.
    default:
      break;
  }
}

// bar_ is left alone, so the button stays with its own bar. The pictures are copied, while the
// menu pointer is shared with the source.
void TscTitleBarButton::Assign(const TscTitleBarButton& Source) {
  visible_ = Source.visible_;
  type_ = Source.type_;
  transparent_ = Source.transparent_;
  top_ = Source.top_;
  uiStyle_ = Source.uiStyle_;
  normal_.Assign(Source.normal_);
  mouseOn_.Assign(Source.mouseOn_);
  mouseDown_.Assign(Source.mouseDown_);
  controlBoxMenu_ = Source.controlBoxMenu_;
  if (bar_) bar_->Changed();
}

// --- Sections ----------------------------------------------------------------------

void TscTitleBarSection::SetAutoSize(bool Value) {
  autoSize_ = Value;
  // The width is taken from the picture here and in SetPicture only. An empty picture keeps the
  // old width, and switching auto size off keeps the last one.
  if (autoSize_ && !picture_.Empty()) width_ = picture_.GetWidth();
  if (bar_) bar_->Changed();
}

void TscTitleBarSection::SetWidth(int Value) {
  width_ = Value;
  if (bar_) bar_->Changed();
}

void TscTitleBarSection::SetAlign(TscTitleBarAlign Value) {
  // DrawSections remembers one client section to fill the space between the sides, so a second one
  // would displace the first. The request is refused and the alignment stays.
  if (Value == TscTitleBarAlign::scClient && bar_) {
    for (int i = 0; i < bar_->SectionCount(); ++i)
      if (bar_->Sections(i)->Align() == TscTitleBarAlign::scClient) {
        MessageDlg("Sorry, only one section's Align property can be \"scClient\"", mtError,
                   TMsgDlgButtons{mbOK});
        return;
      }
  }
  align_ = Value;
  if (align_ == TscTitleBarAlign::scClient) stretch_ = true;
  if (bar_) bar_->Changed();
}

void TscTitleBarSection::SetPicture(const TBitmap& Value) {
  picture_.Assign(Value);
  if (autoSize_ && !picture_.Empty()) width_ = picture_.GetWidth();
  if (bar_) bar_->Changed();
}

void TscTitleBarSection::SetStretch(bool Value) {
  // A client section always stretches, so false is stored as true there. Moving it to another side
  // later leaves the flag on until it is set again.
  stretch_ = Value || align_ == TscTitleBarAlign::scClient;
  if (bar_) bar_->Changed();
}

void TscTitleBarSection::SetCapSec(bool Value) {
  capSec_ = Value;
  if (bar_) bar_->Changed();
}

// Copies the fields directly, bypassing SetAlign and its message, so a complete set of sections,
// client included, can be copied one by one.
void TscTitleBarSection::Assign(const TscTitleBarSection& Source) {
  width_ = Source.width_;
  align_ = Source.align_;
  picture_.Assign(Source.picture_);
  stretch_ = Source.stretch_;
  autoSize_ = Source.autoSize_;
  capSec_ = Source.capSec_;
  if (bar_) bar_->Changed();
}

// --- The system menu -----------------------------------------------------------------

TscTitleBarPopupMenu::TscTitleBarPopupMenu(TComponent* AOwner, TscTitleBar* Bar)
    : TscPopupMenu(AOwner), bar_(Bar) {
  auto add = [&](const std::string& caption) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    Items()->Add(item);
    return item;
  };
  minimize_ = add("Mi&nimize");
  maximize_ = add("Ma&ximize/Restore");
  add("-");
  close_ = add("&Close");
  // Runs the bar's first minimize button instead of minimizing the form here, so OnMinClick can
  // veto this just as it can a click.
  minimize_->OnClick = [this](TObject*) {
    for (int i = 0; i < bar_->ButtonCount(); ++i)
      if (bar_->Buttons(i)->ButtonType() == scMin) {
        bar_->Buttons(i)->DoAction();
        return;
      }
  };
  // Goes through the button too, which gives OnMaxClick its say and refreshes the button's
  // picture.
  maximize_->OnClick = [this](TObject*) {
    for (int i = 0; i < bar_->ButtonCount(); ++i)
      if (bar_->Buttons(i)->ButtonType() == scMax && bar_->Buttons(i)->Visible())
        bar_->Buttons(i)->DoAction();
  };
  close_->OnClick = [this](TObject*) {
    if (TForm* form = bar_->ParentForm()) form->Close();
  };
}

void TscTitleBarPopupMenu::Popup(int X, int Y) {
  // Evaluated at each popup, because buttons can be added, hidden or given another type after the
  // menu was built.
  auto shown = [&](TscTitleBarBtnType type) {
    for (int i = 0; i < bar_->ButtonCount(); ++i)
      if (bar_->Buttons(i)->ButtonType() == type && bar_->Buttons(i)->Visible()) return true;
    return false;
  };
  minimize_->SetEnabled(shown(scMin));
  maximize_->SetEnabled(shown(scMax));
  close_->SetEnabled(shown(scClose));
  TscPopupMenu::Popup(X, Y);
}

// --- The bar -----------------------------------------------------------------------

TscTitleBar::TscTitleBar(TComponent* AOwner) : TCustomPanel(AOwner) {
  RegisterSkinControlClasses();
  // AddButton calls Changed for each default button; the flag holds those repaints back.
  building_ = true;
  TControlStyle style = ControlStyle();
  style.Exclude(csAcceptsControls);
  // DblClick depends on this style: a double click maximizes or restores the form, or closes it
  // from the control box.
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  SetBevelOuter(bvNone);
  // Has to exist before SetUIStyle runs below, which hands the menu the theme and style.
  systemMenu_ = new TscTitleBarPopupMenu(this, this);
  systemMenu_->Items()->SetCaption("");
  // Buttons are laid out from the right edge inwards in list order, so close ends up outermost,
  // then maximize, then minimize. The control box is placed separately at the left.
  for (TscTitleBarBtnType t : {scControlBox, scClose, scMax, scMin}) AddButton(t);
  SetAlign(alTop);
  font_.SetName("Tahoma");
  font_.SetSize(8);
  font_.SetStyle(TFontStyles{fsBold});
  font_.SetColor(clWhite);
  building_ = false;
  TComponent* form = AOwner;
  // GetFormUIStyle looks for skinned panels among a form's children, so a bar owned by such a
  // panel has to pass on the panel's owner.
  if (auto* skin = dynamic_cast<TscForm*>(AOwner)) form = skin->Owner();
  SetUIStyle(GetFormUIStyle(form));
}

TscTitleBar::~TscTitleBar() {
  Destroying();
  buttons_.clear();
  sections_.clear();
}

TForm* TscTitleBar::ParentForm() const { return GetParentForm(this); }

// A true answer shifts height, button tops and drawing by 3 pixels, so layout and painting have to
// agree on it. Before the bar has a parent, only the owner test can succeed.
bool TscTitleBar::IsOnSkinnedForm() const {
  return dynamic_cast<TscForm*>(Parent()) != nullptr || dynamic_cast<TscMDIForm*>(Owner()) != nullptr;
}

void TscTitleBar::Changed() {
  if (building_) return;
  Invalidate();
}

// The bar owns the section. The returned pointer dies with ClearSections, AssignSections or, on a
// bar that is not custom, the next style change.
TscTitleBarSection* TscTitleBar::AddSection() {
  sections_.push_back(std::make_unique<TscTitleBarSection>(this));
  Changed();
  return sections_.back().get();
}

void TscTitleBar::ClearSections() {
  sections_.clear();
  Changed();
}

void TscTitleBar::AssignSections(const TscTitleBar& Source) {
  sections_.clear();
  for (const auto& s : Source.sections_) AddSection()->Assign(*s);
}

TscTitleBarButton* TscTitleBar::AddButton(TscTitleBarBtnType Type) {
  buttons_.push_back(std::make_unique<TscTitleBarButton>(this));
  TscTitleBarButton* b = buttons_.back().get();
  // Written directly, not through the setters, so the pictures are cut once, after type and style
  // are both known, and no control box check runs.
  b->type_ = Type;
  b->uiStyle_ = uiStyle_;
  b->UpdatePictures();
  Changed();
  return b;
}

void TscTitleBar::ClearButtons() {
  buttons_.clear();
  Changed();
}

void TscTitleBar::AssignButtons(const TscTitleBar& Source) {
  buttons_.clear();
  for (const auto& b : Source.buttons_) {
    // Built without AddButton, which would cut pictures that Assign replaces at once.
    buttons_.push_back(std::make_unique<TscTitleBarButton>(this));
    buttons_.back()->Assign(*b);
  }
  Changed();
}

void TscTitleBar::SetFileTheme(TscFileTheme* Value) {
  fileTheme_ = Value;
  if (Value) Value->FreeNotification(this);
  // Assigning a theme reapplies the current style merely to rebuild the layout; the flag lets a
  // font colour set by the program survive that.
  keepFontColor_ = true;
  SetUIStyle(uiStyle_);
  keepFontColor_ = false;
}

void TscTitleBar::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  // A custom bar records the style but keeps its own sections, buttons and font.
  if (custom_) return;
  // Each section added below calls Changed; the flag reduces all of that to the single repaint at
  // the end.
  building_ = true;
  sections_.clear();
  TscUIStyle effective = Value;
  const bool file = TscFileTheme::UsesFileTheme(fileTheme_, Value, effective);
  if (file)
    ApplySkinLayout();
  else
    ApplyBuiltinLayout(effective);
  for (auto& b : buttons_) {
    b->uiStyle_ = file ? FromThemeFile : effective;
    b->UpdatePictures();
  }
  // The theme goes first, so the menu already holds it when it is told to use FromThemeFile.
  systemMenu_->SetFileTheme(fileTheme_);
  systemMenu_->SetUIStyle(file ? FromThemeFile : effective);
  if (!keepFontColor_)
    font_.SetColor(Value == MacOS ? clBlack
                   : file         ? static_cast<TColor>(fileTheme_->GetColor(kSkinColorTitleFont))
                                  : clWhite);
  building_ = false;
  // Has to follow the rebuild, since the height comes from the first section's picture.
  SetAutoSize(true);
  Changed();
}

void TscTitleBar::ApplyBuiltinLayout(TscUIStyle L) {
  fiveSections_ = false;
  // Sets the fields directly: sections_ was just emptied, so the one-client check of SetAlign has
  // nothing to guard against.
  auto section = [&](int item, TscTitleBarAlign align, bool autoSize) {
    auto* s = AddSection();
    TBitmap picture;
    GetBuiltinThemeBitmap(L, item, &picture);
    s->picture_.Assign(picture);
    s->align_ = align;
    if (align == TscTitleBarAlign::scClient) s->stretch_ = true;
    s->autoSize_ = autoSize;
    if (autoSize && !picture.Empty()) s->width_ = picture.GetWidth();
  };
  // The client may come last because drawing sets it aside until both sides are placed.
  section(10, TscTitleBarAlign::scLeft, true);
  section(12, TscTitleBarAlign::scRight, true);
  section(11, TscTitleBarAlign::scClient, false);
  leftOffset_ = GetBuiltinThemeInt(L, 7);
  rightOffset_ = GetBuiltinThemeInt(L, 8);
  // On a skinned form the sections are drawn from 3 pixels above the bar, so the button moves up
  // with them: 5 for WinXP becomes 2.
  buttonTop_ = GetBuiltinThemeInt(L, 9) - (IsOnSkinnedForm() ? 3 : 0);
  iconTop_ = buttonTop_;
  // Null until the bar sits on a form; the minimum size is then left unset until a later style
  // change.
  if (TForm* form = ParentForm()) {
    form->Constraints().MinWidth = GetBuiltinThemeInt(L, 13);
    form->Constraints().MinHeight = 50;
  }
  roundCorner_ = GetBuiltinThemeInt(L, 14);
  roundCornerBottom_ = 0;
}

void TscTitleBar::ApplySkinLayout() {
  TscFileTheme* t = fileTheme_;
  // Three sections are left, client and right. Five are left, a caption part sized to the text,
  // another left, client and right.
  fiveSections_ = t->GetBool(kSkinBoolTitleFiveSect);
  skinTransColor_ = t->GetColor(kSkinColorTrans);
  auto section = [&](int item, TscTitleBarAlign align, bool autoSize, bool capSec) {
    auto* s = AddSection();
    // A picture absent from the skin leaves the section empty, and drawing passes over it.
    if (TBitmap* b = t->GetBitmap(item)) s->picture_.Assign(*b);
    s->align_ = align;
    if (align == TscTitleBarAlign::scClient) s->stretch_ = true;
    s->autoSize_ = autoSize;
    s->capSec_ = capSec;
    if (autoSize && !s->picture_.Empty()) s->width_ = s->picture_.GetWidth();
  };
  section(kSkinPicTitleBar1, TscTitleBarAlign::scLeft, true, false);
  section(kSkinPicTitleBar2, fiveSections_ ? TscTitleBarAlign::scLeft : TscTitleBarAlign::scClient, false, fiveSections_);
  section(kSkinPicTitleBar3, fiveSections_ ? TscTitleBarAlign::scLeft : TscTitleBarAlign::scRight, true, false);
  if (fiveSections_) {
    section(kSkinPicTitleBar4, TscTitleBarAlign::scClient, false, false);
    section(kSkinPicTitleBar5, TscTitleBarAlign::scRight, true, false);
  }
  leftOffset_ = t->GetInteger(kSkinIntIconPosX);
  rightOffset_ = t->GetInteger(kSkinIntButtonPosX);
  const int shift = IsOnSkinnedForm() ? 3 : 0;
  buttonTop_ = t->GetInteger(kSkinIntButtonPosY) - shift;
  iconTop_ = t->GetInteger(kSkinIntIconPosY) - shift;
  // Stored without the shift, because the caption code subtracts 3 itself.
  captionTop_ = t->GetInteger(kSkinIntCaptionTop);
  skinFormColor_ = t->GetColor(kSkinColorForm);
  if (TForm* form = ParentForm()) {
    TBitmap strip;
    t->GetBitmapPart(kSkinPicTitleButtons, &strip, 0, 0);
    // One button is an 18th of the strip: a 396-pixel strip with four buttons and an offset of 5
    // needs 22 * 4 + 5 = 93 pixels.
    const int p = strip.GetWidth() / 18 * ButtonCount() + rightOffset_;
    auto width = [&](int item) {
      TBitmap* b = t->GetBitmap(item);
      return b ? b->GetWidth() : 0;
    };
    // The right end needs the wider of its picture and the buttons. With outer pictures of 40 and
    // 50, a middle one of 30 and buttons of 93, five sections give 40 + 30 + 93 + 16 = 179.
    form->Constraints().MinWidth =
        fiveSections_ ? width(kSkinPicTitleBar1) + width(kSkinPicTitleBar3) +
                            std::max(width(kSkinPicTitleBar5), p) + 16
                      : width(kSkinPicTitleBar1) + std::max(width(kSkinPicTitleBar3), p);
  }
}

void TscTitleBar::SetAutoSize(bool Value) {
  autoSize_ = Value;
  if (sections_.empty()) {
    autoSize_ = false;
    return;
  }
  // A 30-pixel picture gives a height of 30, or 27 on a skinned form. An empty one gives no
  // positive height, so the bar keeps its own.
  const int h = sections_[0]->Picture().GetHeight() - (IsOnSkinnedForm() ? 3 : 0);
  if (h > 0) SetHeight(h);
}

void TscTitleBar::SetButtonInterval(int Value) {
  buttonInterval_ = Value;
  Changed();
}

void TscTitleBar::SetCaption(const std::string& Value) {
  caption_ = Value;
  Changed();
}

void TscTitleBar::SetFont(const TFont& Value) {
  font_ = Value;
  Changed();
}

void TscTitleBar::SetFormActive(bool Value) {
  if (formActive_ == Value) return;
  formActive_ = Value;
  Changed();
}

// The value lasts until the next style or theme change on a bar that is not custom, which loads
// the look's offset again.
void TscTitleBar::SetLeftBtnXOffset(int Value) {
  leftOffset_ = Value;
  Changed();
}

void TscTitleBar::SetRightBtnXOffset(int Value) {
  rightOffset_ = Value;
  Changed();
}

void TscTitleBar::SetDrawAppIcon(bool Value) {
  drawAppIcon_ = Value;
  Changed();
}

void TscTitleBar::SetInactiveCaptionColor(TColor Value) {
  inactiveCaptionColor_ = Value;
  Changed();
}

// -1 is the whole title as last drawn and -2 the same over the form colour. Section numbers are
// answered only once there are at least three sections; anything else gives null.
const TBitmap* TscTitleBar::GetSectionImage(int Index) const {
  if (Index == -1) return &fullTitle_;
  if (Index == -2) return &titleOverForm_;
  if (Index >= 0 && SectionCount() > 2 && Index < SectionCount())
    return &sections_[Index]->Picture();
  return nullptr;
}

void TscTitleBar::UpdateMaxButtons() {
  // Buttons of other types return at once from UpdateMaxPicture, so no filter is needed here.
  for (auto& b : buttons_) b->UpdateMaxPicture();
  Changed();
}

int TscTitleBar::FrameWidthAnswer() const {
  TForm* form = ParentForm();
  // 0 stands for no answer, and DrawSections then assumes a frame of 3.
  if (!form || !form->HandleAllocated()) return 0;
  return static_cast<int>(SendMessage(form->Handle(), kSkinFrameWidthQuery, 0, 0));
}

void TscTitleBar::PaintNow() {
  if (Width() <= 0 || Height() <= 0) return;
  TBitmap bitmap(Width(), Height(), pf24bit);
  bitmap.GetCanvas().GetBrush().SetStyle(bsClear);
  bitmap.GetCanvas().SetFont(font_);
  // Sections come first: the buttons are painted over them, and a caption section leaves the
  // shortened caption that the next call prints.
  DrawSections(bitmap);
  DrawButtonsAndCaption(bitmap);
  // Without a window handle the drawing is still composed, which keeps the button rectangles and
  // title images current.
  if (HandleAllocated()) Canvas()->Draw(0, 0, bitmap);
}

void TscTitleBar::Paint() { PaintNow(); }

void TscTitleBar::DrawSections(TBitmap& Bitmap) {
  if (!ParentForm()) return;
  int ox = 0, oy = 0;
  if (IsOnSkinnedForm()) {
    const int answer = FrameWidthAnswer();
    // The title reaches over the frame on both sides. A frame of 4 gives ox = -4, so for a bar 400
    // wide the full title is 408 wide, and x - ox turns bar positions into title positions.
    ox = answer ? -answer : -3;
    oy = -3;
  }
  int room = 0;
  for (auto& b : buttons_) room += b->PicNormal().GetWidth() + buttonInterval_;
  const int W = Bitmap.GetWidth(), H = Bitmap.GetHeight();
  fullTitle_.SetPixelFormat(pf24bit);
  fullTitle_.SetSize(W - 2 * ox, H - oy);
  titleOverForm_.SetPixelFormat(pf24bit);
  titleOverForm_.SetSize(W - 2 * ox, H - oy);
  titleOverForm_.GetCanvas().GetBrush().SetStyle(bsSolid);
  titleOverForm_.GetCanvas().GetBrush().SetColor(skinFormColor_);
  titleOverForm_.GetCanvas().FillRect(Bounds(0, 0, W - 2 * ox, H - oy));
  TCanvas& c = Bitmap.GetCanvas();
  TCanvas& full = fullTitle_.GetCanvas();
  int x = ox, xr = W - ox, lw = 0;
  TscTitleBarSection* client = nullptr;
  bool capSection = false;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    TscTitleBarSection& s = *sections_[i];
    const TBitmap& p = s.Picture();
    if (s.CapSec()) {
      capSection = true;
      const int nw = i + 1 < sections_.size() ? sections_[i + 1]->Width() : 0;
      TCanvas& tc = Bitmap.GetCanvas();
      tc.SetFont(font_);
      // The caption gets what offset, buttons and next section leave, less 21: with W 400, offset
      // 5, room 92 and nw 30 that is 252 pixels.
      shortCaption_ = EllipsizeText(tc, caption_, W - leftOffset_ - room - nw - 21);
      // lw is the width of the left section before this one. Taking it off makes the part end 17
      // pixels beyond offset plus text: a text of 100 with offset 5 and lw 10 gives 112.
      const int width = tc.TextWidth(shortCaption_) + leftOffset_ - lw + 17;
      if (!p.Empty()) {
        c.StretchDraw(TRect{x, oy, x + width, oy + p.GetHeight()}, p);
        full.StretchDraw(TRect{x - ox, 0, x + width - ox, p.GetHeight()}, p);
      }
      x += width;
    } else if (s.Align() == TscTitleBarAlign::scLeft) {
      if (!p.Empty()) {
        c.Draw(x, oy, p);
        full.Draw(x - ox, 0, p);
      }
      x += p.GetWidth();
      lw = p.GetWidth();
    } else if (s.Align() == TscTitleBarAlign::scRight) {
      if (!p.Empty()) {
        TBitmap over(p.GetWidth(), p.GetHeight(), pf24bit);
        // The picture's key-coloured pixels must show the form colour, so that is filled in before
        // the transparent draw. fullTitle_ gets the raw picture, key colour included.
        over.GetCanvas().GetBrush().SetColor(skinFormColor_);
        over.GetCanvas().FillRect(Bounds(0, 0, p.GetWidth(), p.GetHeight()));
        over.GetCanvas().DrawTransparent(0, 0, p, Bounds(0, 0, p.GetWidth(), p.GetHeight()),
                                         skinTransColor_);
        c.Draw(xr - p.GetWidth(), oy, over);
        full.Draw(xr - ox - p.GetWidth(), 0, p);
      }
      xr -= p.GetWidth();
    } else {
      // Set aside, because its extent is known only after the sections on both sides have been
      // placed.
      client = &s;
    }
  }
  if (client && !client->Picture().Empty()) {
    const TBitmap& p = client->Picture();
    // When the sides meet or overlap, no space is left to stretch into.
    if (xr > x) {
      c.StretchDraw(TRect{x, oy, xr, oy + p.GetHeight()}, p);
      full.StretchDraw(TRect{x - ox, 0, xr - ox, p.GetHeight()}, p);
    }
  }
  titleOverForm_.GetCanvas().Draw(0, 0, fullTitle_);
  if (capSection) {
    if (auto* skin = dynamic_cast<TscForm*>(Parent())) skin->PaintFrame();
  } else {
    // An empty string makes DrawButtonsAndCaption shorten the caption itself; without this, text
    // left from a five-section layout would still be printed.
    shortCaption_.clear();
  }
}

void TscTitleBar::DrawButtonsAndCaption(TBitmap& Bitmap) {
  // Hidden buttons and those without pictures keep an empty rectangle, which ButtonAt skips.
  buttonRects_.assign(buttons_.size(), TRect{});
  drawnCaption_.clear();
  if (!ParentForm()) return;
  const int W = Bitmap.GetWidth();
  const int a = FrameWidthAnswer() - 1;
  int x = W - rightOffset_ + a;
  hot_ = -1;
  TCanvas& c = Bitmap.GetCanvas();
  TscTitleBarButton* controlBox = nullptr;
  int controlBoxIndex = -1;
  auto picture = [&](TscTitleBarButton& b, bool hot) -> const TBitmap& {
    // The pressed picture shows only under the pointer, so dragging off a held button returns it
    // to normal.
    if (hot) return mouseDown_ ? b.PicMouseDown() : b.PicMouseOn();
    return b.PicNormal();
  };
  auto draw = [&](TscTitleBarButton& b, const TBitmap& p, int px, int py) {
    if (b.Transparent()) {
      // Skin files name their transparent colour; for other looks the bottom left pixel of the
      // piece serves as the key.
      const TColor key = b.UIStyle() == FromThemeFile ? skinTransColor_ : p.GetPixel(0, p.GetHeight() - 1);
      c.DrawTransparent(px, py, p, Bounds(0, 0, p.GetWidth(), p.GetHeight()), key);
    } else {
      c.Draw(px, py, p);
    }
  };
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    TscTitleBarButton& b = *buttons_[i];
    if (!b.Visible() || !b.HasPictures()) continue;
    if (b.ButtonType() == scControlBox) {
      controlBox = &b;
      controlBoxIndex = static_cast<int>(i);
      continue;
    }
    const int w = b.PicNormal().GetWidth(), h = b.PicNormal().GetHeight();
    // With W 400, no offset and no frame answer, x starts at 399 and a 22-pixel close button lands
    // at 377. A maximize button after it, with no interval, goes to 377 - 22 - 1 = 354.
    x -= w;
    if (b.ButtonType() != scClose) x -= buttonInterval_ + 1;
    // A negative right offset can push a button over the edge. The WinXP offset of -2 would put
    // that close button at 379, and this brings it back to 377.
    if (x + w + 1 > W) x = W - w - 1;
    const TRect r{x, buttonTop_, x + w, buttonTop_ + h};
    buttonRects_[i] = r;
    const bool hot = IsPointInRect(mouse_, r);
    if (hot) hot_ = static_cast<int>(i);
    draw(b, picture(b, hot), x, buttonTop_);
  }
  // The WinXP offset of 2 with no frame answer gives 2 - 4 + 1 = -1, raised to 0.
  int xl = std::max(leftOffset_ - 4 - a, 0);
  if (controlBox) {
    const TBitmap& normal = controlBox->PicNormal();
    const TRect r{xl, iconTop_, xl + normal.GetWidth(), iconTop_ + normal.GetHeight()};
    buttonRects_[controlBoxIndex] = r;
    const bool hot = IsPointInRect(mouse_, r);
    if (hot) hot_ = controlBoxIndex;
    if (drawAppIcon_) {
      // The program's icon at 16 by 16: the control box's picture shrunk
      // stands for it.
      const TBitmap& p = picture(*controlBox, hot);
      TBitmap icon(16, 16, pf24bit);
      icon.GetCanvas().StretchDraw(Bounds(0, 0, 16, 16), p);
      if (controlBox->Transparent()) {
        // The key is read from the full-size picture, since shrinking may blend the corner pixel
        // of the icon.
        const TColor key = controlBox->UIStyle() == FromThemeFile
                               ? skinTransColor_
                               : p.GetPixel(0, p.GetHeight() - 1);
        c.DrawTransparent(xl + 3, iconTop_, icon, Bounds(0, 0, 16, 16), key);
      } else {
        c.Draw(xl + 3, iconTop_, icon);
      }
      // Inset of 3 and icon width of 16, plus a gap of 2 before the caption.
      xl += 21;
    } else {
      draw(*controlBox, picture(*controlBox, hot), xl, iconTop_ - 1);
      xl += normal.GetWidth() + 5;
    }
  }
  // Still 0 only when no control box was placed; the caption then gets a small margin.
  if (xl == 0) xl = 6;
  TFont f = font_;
  if (!formActive_) f.SetColor(inactiveCaptionColor_);
  c.SetFont(f);
  c.GetBrush().SetStyle(bsClear);
  std::string text = shortCaption_;
  if (text.empty()) {
    text = caption_;
    // x is now the left edge of the innermost button, so x - xl is the room for the text.
    if (!text.empty() && c.TextWidth(text) > x - xl) {
      while (!text.empty() && c.TextWidth(text + "...") > x - xl) text.pop_back();
      text += "...";
    }
  }
  drawnCaption_ = text;
  if (text.empty()) return;
  TscUIStyle effective = uiStyle_;
  const bool file = TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective);
  const int y = file ? captionTop_ - 3 : effective == Protein ? buttonTop_ + 3 : buttonTop_;
  c.TextOut(xl, y, text);
}

// Works on the rectangles of the last paint, so buttons changed since then are found at their old
// places until the bar is painted again.
int TscTitleBar::ButtonAt(TPoint Point) const {
  for (std::size_t i = 0; i < buttonRects_.size(); ++i)
    if (!buttonRects_[i].IsEmpty() && IsPointInRect(Point, buttonRects_[i]))
      return static_cast<int>(i);
  return -1;
}

void TscTitleBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  mouse_ = {X, Y};
  mouseDown_ = true;
  // Painted at once, not invalidated, because this sets hot_ for the new point and the drag test
  // below relies on it.
  PaintNow();
  TForm* form = ParentForm();
  if (form && hot_ < 0 && form->WindowState() != wsMaximized && form->HandleAllocated()) {
    // The window manager (or the window system) moves the window while
    // the button is held.
    ReleaseCapture();
    // The move takes over the mouse, so MouseUp may never arrive to clear the flag.
    mouseDown_ = false;
    // WM_NCLBUTTONDOWN expects screen coordinates.
    TPoint p = ::ClientToScreen(Handle(), {X, Y});
    SendMessage(form->Handle(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.X, p.Y));
  }
}

void TscTitleBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  mouse_ = {X, Y};
  const int before = hot_;
  // hot_ dates from the last paint, so the bar is repainted only when the pointer enters or leaves
  // a button, or while the mouse button is held.
  if (before != ButtonAt(mouse_) || mouseDown_) Invalidate();
}

void TscTitleBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  mouse_ = {X, Y};
  // Counts as a click only when the press began on the bar and did not turn into a window move;
  // the button under the release is the one that acts.
  const int index = mouseDown_ ? ButtonAt(mouse_) : -1;
  // Cleared before the action, so a repaint during a handler or an open menu does not show the
  // button pressed.
  mouseDown_ = false;
  if (index >= 0) {
    TscTitleBarButton* b = buttons_[index].get();
    // A control box without a menu of its own falls through to the bar's system menu.
    if (b->ButtonType() != scControlBox || b->ControlBoxMenu()) {
      b->DoAction();
    } else if (HandleAllocated()) {
      TPoint p = ::ClientToScreen(Handle(), {0, Height()});
      systemMenu_->Popup(p.X, p.Y);
    }
    // The action may have run a handler that shortened the button list, so the index is checked
    // again.
    if (index < ButtonCount()) {
      if (b->ButtonType() == scCustom && OnCustomBtnsClick) OnCustomBtnsClick(this, index);
      if (b->ButtonType() == scHelp && OnHelpBtnClick) OnHelpBtnClick(this, index);
    }
  }
  // The action may have cost the bar its window handle, hence the test.
  if (HandleAllocated()) Invalidate();
}

void TscTitleBar::DblClick() {
  TCustomPanel::DblClick();
  const int index = ButtonAt(mouse_);
  // Off the buttons, the first visible maximize button acts, so OnMaxClick can veto a double click
  // too. Without such a button nothing happens.
  if (index < 0) {
    for (auto& b : buttons_)
      if (b->ButtonType() == scMax && b->Visible()) {
        b->DoAction();
        break;
      }
  } else if (buttons_[index]->ButtonType() == scControlBox) {
    if (TForm* form = ParentForm()) form->Close();
  }
}

void TscTitleBar::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // Reports the background as erased: PaintNow covers the whole bar, and a separate erase
      // would flicker.
      Message.Result = 1;
      return;
    case CM_MOUSELEAVE:
      // A point outside every button, so the next paint shows none as hot.
      mouse_ = {-10000, -10000};
      Invalidate();
      break;
    case CM_FONTCHANGED:
      Invalidate();
      break;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
      if (TForm* form = ParentForm(); form && form->HandleAllocated()) {
        // The form decides on non-client mouse messages, and its answer becomes the bar's result.
        Message.Result = SendMessage(form->Handle(), Message.Msg, Message.WParam, Message.LParam);
        return;
      }
      break;
    default:
      break;
  }
  TCustomPanel::WndProc(Message);
}

void TscTitleBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == fileTheme_) {
    // Cleared before the style change, which would otherwise rebuild the layout from the theme
    // being removed.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
  // Drops pointers to a menu that is going away; DoAction would otherwise try to open it.
  for (auto& b : buttons_)
    if (b->ControlBoxMenu() == AComponent) b->SetControlBoxMenu(nullptr);
}
