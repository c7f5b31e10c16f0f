/*
 * Draws the skinned buttons and turns mouse and keyboard input into clicks. Input handlers only
 * change state such as pressed_ and mouseOver_ and ask for a repaint; Paint then picks the picture
 * for that state and composes background, picture, focus and caption in an off-screen bitmap. The
 * derived buttons replace single steps of that sequence, and its order matters, because the
 * picture and focus steps leave the caption's place and boldness for the caption step. Changes of
 * style or theme run through SetUIStyle, which calls the virtual UIStyleChanged. The tool bar
 * speed button stands apart: it is a panel with its own painting and hover state.
 */
#include "ui/skin/skin_button.h"

#include <algorithm>

#include "platform/gui/image_list.h"
#include "platform/gui/timer.h"
#include "platform/rtl/text.h"
#include "ui/skin/color_helpers.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_values.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_control_classes.h"

namespace {

// Skin items the buttons read, by their index within their group.
constexpr int kSkinButton = 15;         // picture "SKIN2_BUTTON"
constexpr int kSkinButtonTrans = 5;     // switch "SKIN2_BUTTONTRANS"
constexpr int kSkinButtonFontColor = 24;  // colour "SKIN2_BUTTONFONTCOLOR"

// Parents whose own background shows under a transparent button: the
// button paints what their parent shows under them.
bool PaintsThroughParent(const TWinControl* parent) {
  // The match is by exact class name, so a class derived from one of these under another name does
  // not count. A button without a parent gives false.
  if (!parent) return false;
  const std::string name = parent->ClassName();
  return name == "TTabSheet" || name == "TscDBNavigator" || name == "TscToolBar";
}

}  // namespace

// --- TscCustomButton --------------------------------------------------------------

TscCustomButton::TscCustomButton(TComponent* AOwner) : TCustomControl(AOwner) {
  RegisterSkinControlClasses();
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csOpaque});
  SetTabStop(true);
  // Assigned directly, not through SetUIStyle: inside this constructor a virtual call cannot reach
  // a derived UIStyleChanged. Derived classes that need it call SetUIStyle in their own
  // constructors.
  uiStyle_ = GetFormUIStyle(AOwner);
}

TscCustomButton::~TscCustomButton() {
  // The theme is not owned here; the button only withdraws its request to be told of the theme's
  // end.
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

void TscCustomButton::SetAutoSize(bool Value) {
  autoSize_ = Value;
  UpdateAutoSize();
  Invalidate();
}

void TscCustomButton::SetDefault(bool Value) {
  default_ = Value;
  // Without a window the value is only stored, and CreateWnd copies it to activeDefault_ later.
  // With one, the form is sent CM_FOCUSCHANGED for the control that has the focus now, the message
  // on which WndProc works out activeDefault_ again.
  if (!HandleAllocated()) return;
  if (TForm* form = GetParentForm(this)) {
    TWinControl* focused = FindControl(GetFocus());
    form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(focused));
  }
}

void TscCustomButton::SetTransparent(bool Value) {
  transparent_ = Value;
  TransparentChanged();
  Invalidate();
}

// Runs UIStyleChanged even when the value is the same; constructors and SetFileTheme rely on this
// to reload the look.
void TscCustomButton::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  UIStyleChanged();
  Invalidate();
}

void TscCustomButton::SetFileTheme(TscFileTheme* Value) {
  // The old theme is released before the new one is stored, so that Notification hears only about
  // the theme in use. Null is allowed and leaves the button without a theme.
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  SetUIStyle(uiStyle_);
}

void TscCustomButton::SetFocusedRectMargin(int Value) {
  focusedRectMargin_ = Value;
  Invalidate();
}

void TscCustomButton::SetEnabled(bool Value) {
  TCustomControl::SetEnabled(Value);
  EnabledChanged();
  Invalidate();
}

void TscCustomButton::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    // The pointer must be cleared before SetUIStyle, because UIStyleChanged reads the theme again
    // and would otherwise use one that is being destroyed.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

void TscCustomButton::UpdateAutoSize() {
  if (!autoSize_) return;
  TBitmap strip;
  GetBuiltinThemeBitmap(uiStyle_, 1, &strip);
  int w = strip.GetWidth(), h = strip.GetHeight();
  if (strip.Empty()) {
    w = 74;
    h = 21;
  }
  // The strip holds three states side by side, as LookButtonPiece also assumes, so a strip 90
  // pixels wide gives a button of 30.
  SetBounds(Left(), Top(), w / 3, h);
}

void TscCustomButton::ButtonFontChanged() { Invalidate(); }

void TscCustomButton::TransparentChanged() {
  // Two flags are kept: transparent_ decides how the background is painted, pictureTransparent_
  // whether the picture is drawn with a see-through colour.
  pictureTransparent_ = transparent_;
  Invalidate();
}

// Index counts from 1 and picks one of the three pieces of the button strip: normal, pointer over,
// pressed.
void TscCustomButton::LookButtonPiece(TBitmap& Bitmap, int Index) const {
  LookBitmapPart(fileTheme_, uiStyle_, 1, kSkinButton, &Bitmap, Index, 3);
}

void TscCustomButton::GetNormalPicture(TBitmap& Bitmap) { LookButtonPiece(Bitmap, 1); }
void TscCustomButton::GetMouseOnPicture(TBitmap& Bitmap) { LookButtonPiece(Bitmap, 2); }
void TscCustomButton::GetMouseDownPicture(TBitmap& Bitmap) { LookButtonPiece(Bitmap, 3); }
// The strip has no piece for the disabled state, so the normal one serves; the disabled look comes
// from the later drawing steps.
void TscCustomButton::GetDisabledPicture(TBitmap& Bitmap) { LookButtonPiece(Bitmap, 1); }

void TscCustomButton::DrawPicture(TCanvas& Canvas, TBitmap& Picture) {
  if (Picture.Empty()) return;
  TImageList list(Picture.GetWidth(), Picture.GetHeight());
  // The top left pixel gives the colour that is left out, so a picture must have its background
  // colour in that corner.
  if (pictureTransparent_)
    list.AddMasked(Picture, Picture.GetPixel(0, 0));
  else
    list.Add(Picture, nullptr);
  list.Draw(Canvas, 0, 0, 0, Enabled());
}

void TscCustomButton::DrawCaptionLine(TCanvas& Canvas, int X, int Y) {
  TRect r = Rect(X, Y, X + Width() + 1, Y + Height() + 1);
  const unsigned flags = DT_SINGLELINE | DT_LEFT | DT_TOP;
  if (!Enabled()) {
    // The disabled look is a white copy one pixel down and to the right with the grey text over
    // it; drawn in the other order, the white would cover the grey.
    TRect shadow = OffsetRect(r, 1, 1);
    Canvas.GetFont().SetColor(clWhite);
    Canvas.DrawText(Caption(), shadow, flags);
    Canvas.GetFont().SetColor(0x808080);
  }
  Canvas.DrawText(Caption(), r, flags);
}

// Returns the size of the wrapped caption without drawing it: DT_CALCRECT only adjusts the
// rectangle, which starts at the client width. The font stays set on the canvas afterwards, bold
// if asked, and DrawCaption relies on that.
TRect TscCustomButton::MeasureCaption(TCanvas& Canvas, bool Bold) {
  Canvas.SetFont(GetFont());
  if (Bold) Canvas.GetFont().SetStyle(Canvas.GetFont().GetStyle() | fsBold);
  TRect need = ClientRect();
  Canvas.DrawText(Caption(), need, DT_WORDBREAK | DT_EXPANDTABS | DT_CALCRECT);
  return need;
}

void TscCustomButton::DrawCaption(TCanvas& Canvas) {
  Canvas.GetBrush().SetStyle(bsClear);
  const TRect client = ClientRect();
  const TRect need = MeasureCaption(Canvas, boldCaption_);
  // Centres the measured text: on a client area of 80 by 27, a caption of 40 by 13 starts at (20,
  // 7).
  TRect place = Bounds((client.Width() - need.Width()) / 2, (client.Height() - need.Height()) / 2,
                       need.Width(), need.Height());
  const unsigned flags = DT_WORDBREAK | DT_EXPANDTABS | DT_CENTER;
  if (!Enabled()) {
    TRect shadow = OffsetRect(place, 1, 1);
    Canvas.GetFont().SetColor(clWhite);
    Canvas.DrawText(Caption(), shadow, flags);
    Canvas.GetFont().SetColor(0x808080);
  } else if (pressed_) {
    place = OffsetRect(place, 1, 1);
  }
  Canvas.DrawText(Caption(), place, flags);
  // Bold holds for one drawing; DrawFocus sets the flag again on the next paint if the button
  // still has the focus.
  boldCaption_ = false;
}

void TscCustomButton::DrawFocus(TCanvas& Canvas) {
  Canvas.GetBrush().SetStyle(bsSolid);
  // The margin is taken off each side: a margin of 3 on a button of 80 by 27 leaves a rectangle of
  // 74 by 21.
  Canvas.DrawFocusRect(InflateRect(ClientRect(), -focusedRectMargin_, -focusedRectMargin_));
}

void TscCustomButton::PaintBackground(TCanvas& Canvas) {
  if (transparent_) {
    TWinControl* parent = Parent();
    if (PaintsThroughParent(parent)) {
      // What the parent's parent shows under the parent, placed so that it
      // lines up with this button.
      const int saved = Canvas.SaveDC();
      const TPoint origin = Canvas.GetViewportOrg();
      // Moves the origin so that the parent's point (Left, Top) falls on this button's (0, 0). For
      // a button at (10, 4) the origin shifts by (-10, -4).
      Canvas.SetViewportOrg(origin.X - Left(), origin.Y - Top());
      DrawParentBackground(Canvas, parent);
      // Without this the picture and the caption would be drawn with the shifted origin too.
      Canvas.RestoreDC(saved);
    } else {
      DrawParentBackground(Canvas, this);
    }
  } else {
    Canvas.GetBrush().SetStyle(bsSolid);
    Canvas.GetBrush().SetColor(Color());
    Canvas.FillRect(Rect(0, 0, Width(), Height()));
  }
}

void TscCustomButton::Paint() {
  TBitmap picture;
  try {
    // The order of the tests sets the priority: disabled wins over pressed, and pressed over
    // hovering.
    if (!Enabled())
      GetDisabledPicture(picture);
    else if (pressed_)
      GetMouseDownPicture(picture);
    else if (mouseOver_)
      GetMouseOnPicture(picture);
    else
      GetNormalPicture(picture);
  } catch (const std::exception&) {
    // If getting the picture fails, an empty bitmap takes its place, so the background, focus and
    // caption are still painted.
    picture = TBitmap(74, 21, pf24bit);
  }
  picture.SetTransparent(pictureTransparent_);

  // At least one pixel each way, so that a button of zero width or height still gets a valid
  // bitmap. Everything is drawn here first and copied to the screen once, which avoids flicker.
  TBitmap off(std::max(Width(), 1), std::max(Height(), 1), pf24bit);
  TCanvas& canvas = off.GetCanvas();
  PaintBackground(canvas);
  DrawPicture(canvas, picture);
  // Must come before the caption, since DrawFocus may choose to show the focus as bold letters.
  if (Focused() && TabStop()) DrawFocus(canvas);
  if (!Trim(Caption()).empty()) DrawCaption(canvas);
  Canvas()->Draw(0, 0, off);
}

// Does not repaint; the callers invalidate.
void TscCustomButton::StopPressing() {
  repeatTimer_.reset();
  pressed_ = false;
}

void TscCustomButton::Click() {
  if (pressed_) {
    StopPressing();
    Invalidate();
  }
  // The modal result is set before the inherited Click, so a click handler can still change it.
  if (Parent())
    if (TForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TCustomControl::Click();
}

void TscCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    pressed_ = true;
    // One timer serves one press and is owned by the button, so its callback cannot outlive the
    // `this` it captures. A negative interval is taken as 0.
    if (!repeatTimer_) {
      repeatTimer_ = std::make_unique<TTimer>(nullptr);
      repeatTimer_->SetInterval(static_cast<unsigned>(std::max(repeatInterval_, 0)));
      repeatTimer_->OnTimer = [this](TObject*) {
        if (OnMouseContinuouslyDown) OnMouseContinuouslyDown(this);
      };
    }
    if (TabStop() && CanFocus() && !Focused()) {
      // A failure to take the focus is swallowed, so the press still goes on and the inherited
      // handler still runs.
      try {
        SetFocus();
      } catch (const Exception&) {
      }
    }
    Invalidate();
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TscCustomButton::MouseMove(TShiftState Shift, int X, int Y) {
  // With the mouse captured, moves arrive from outside the button too. Leaving drops the pressed
  // look, and coming back with the button still held does not restore it, as only MouseDown and
  // KeyDown set pressed_.
  if (X < 0 || Y < 0 || X > Width() || Y > Height()) {
    mouseOver_ = false;
    pressed_ = false;
    Invalidate();
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TscCustomButton::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // The inherited handler goes first and takes Key by reference, so if it changes the key to 0 the
  // button ignores it.
  TCustomControl::KeyDown(Key, Shift);
  if ((Key == VK_SPACE || Key == VK_RETURN) && Focused() && Enabled()) {
    pressed_ = true;
    Invalidate();
  }
}

void TscCustomButton::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  // Testing pressed_ ties the release to a press seen by this button: a space pressed in another
  // control and released here after a change of focus does not click.
  if ((Key == VK_SPACE || Key == VK_RETURN) && Focused() && pressed_ && Enabled()) {
    pressed_ = false;
    Invalidate();
    Click();
  }
}

// A default set before the window existed takes effect here.
void TscCustomButton::CreateWnd() {
  TCustomControl::CreateWnd();
  activeDefault_ = default_;
}

// Cases that return have answered the message in full; those that break also let the inherited
// handler see it.
void TscCustomButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // Reports the background as erased, because Paint covers the whole area itself; erasing first
    // would flicker.
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    // Answers the question that another skinned button asks of the focused window in the
    // CM_DIALOGCHAR case below.
    case SCM_ISSKINBUTTON:
      Message.Result = 1;
      return;
    case WM_LBUTTONUP:
      // The repeat ends with the press, wherever the button is released.
      repeatTimer_.reset();
      break;
    case CM_MOUSEENTER:
      if (!ComponentState().Contains(csDesigning)) {
        mouseOver_ = true;
        Invalidate();
        if (OnMouseEnter) OnMouseEnter(this);
      }
      break;
    case CM_MOUSELEAVE:
      mouseOver_ = false;
      StopPressing();
      Invalidate();
      if (OnMouseExit) OnMouseExit(this);
      break;
    // Windows sends this when a mode such as mouse capture must end, for instance when a dialog
    // appears. The release may then never arrive, so the press and its repeat timer are ended
    // here.
    case WM_CANCELMODE:
      mouseOver_ = false;
      StopPressing();
      Invalidate();
      break;
    case CM_DIALOGCHAR: {
      const bool altHeld = GetKeyState(VK_MENU) < 0;
      const HWND focus = GetFocus();
      // A letter without Alt counts only while a skinned button has the focus. In a text field,
      // typing "s" must not click a button captioned "&Save"; Alt+S does so from either place.
      const bool onSkinButton = focus && SendMessage(focus, SCM_ISSKINBUTTON, 0, 0) == 1;
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && (altHeld || onSkinButton) &&
          Parent() && Parent()->Enabled() && Enabled() && Visible()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    }
    case CM_DIALOGKEY: {
      const auto key = static_cast<int>(Message.WParam);
      // A negative GetKeyState means that the key is down, so this is true only with Shift, Ctrl
      // and Alt all up.
      const bool plain =
          GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
      if (plain && ((key == VK_RETURN && activeDefault_) || (key == VK_ESCAPE && cancel_)) &&
          CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    }
    case CM_FOCUSCHANGED: {
      auto* focused = reinterpret_cast<TWinControl*>(Message.LParam);
      // While a TscButton has the focus, that button alone answers Enter; otherwise the one marked
      // as default does. With OK as default and the focus on Cancel, Enter clicks Cancel; with the
      // focus in a text field it clicks OK. A null focus also falls back to default_.
      activeDefault_ = dynamic_cast<TscButton*>(focused) ? focused == this : default_;
      Invalidate();
      break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      break;
    case CM_FONTCHANGED:
      ButtonFontChanged();
      break;
    case CM_TEXTCHANGED:
      CaptionChanged();
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

// --- TscButton ------------------------------------------------------------------

TscButton::TscButton(TComponent* AOwner) : TscCustomButton(AOwner) {
  SetBounds(Left(), Top(), 80, 27);
  // Repeats the style now that virtual calls reach this class, so that UIStyleChanged sets the
  // transparency and the font colour.
  SetUIStyle(UIStyle());
}

void TscButton::SetGlyph(const TBitmap& Value) {
  glyph_.Assign(Value);
  Invalidate();
}

void TscButton::SetLayout(TButtonLayout Value) {
  layout_ = Value;
  Invalidate();
}

void TscButton::SetSpacing(int Value) {
  spacing_ = Value;
  Invalidate();
}

void TscButton::UIStyleChanged() {
  SetTransparent(LookBool(FileTheme(), UIStyle(), 2, kSkinButtonTrans));
  TscUIStyle effective;
  const bool skin = TscFileTheme::UsesFileTheme(FileTheme(), UIStyle(), effective);
  // The theme is used only when UsesFileTheme reports it in use. Each change of style or theme
  // overwrites the font colour, including one set by the program.
  Font()->SetColor(skin ? FileTheme()->GetColor(kSkinButtonFontColor) : clBlack);
  FontChanged();
}

// Stretches the skin picture over the button, then places the glyph and the caption as one centred
// block. It draws only the glyph; the caption's place is left in captionAt_ for DrawCaption, which
// must therefore run later.
void TscButton::DrawPicture(TCanvas& Canvas, TBitmap& Picture) {
  if (!Picture.Empty())
    DrawNineSliceBitmap(Picture, Canvas, ClientRect(), pictureTransparent_);
  if (glyph_.Empty()) return;

  int w = glyph_.GetWidth();
  const int h = glyph_.GetHeight();
  // A glyph exactly twice as wide as high holds two square images, enabled and disabled: 32 by 16
  // is treated as two of 16 by 16.
  const bool twoImages = w == 2 * h;
  if (twoImages) w = h;
  Canvas.SetFont(GetFont());
  TRect need = Rect(0, 0, 0, 0);
  Canvas.DrawText(Caption(), need, DT_SINGLELINE | DT_CALCRECT);
  const int tw = need.Width(), th = need.Height(), s = spacing_;
  const int W = Width(), H = Height();
  int gx = 0, gy = 0, cx = 0, cy = 0;
  // Centres glyph, spacing and caption together. With a width of 80, a glyph of 16, a caption of
  // 30 and spacing of 4, blGlyphLeft puts the glyph at 15 and the caption at 35; blGlyphRight puts
  // the glyph at 49 and the caption at 15. Both blocks run from 15 to 65.
  switch (layout_) {
    case blGlyphLeft:
      gx = (W - w - tw - s) / 2;
      gy = (H - h) / 2;
      cx = gx + w + s;
      cy = (H - th) / 2;
      break;
    case blGlyphRight:
      gx = (W + tw + s - w) / 2;
      gy = (H - h) / 2;
      cx = gx - tw - s;
      cy = (H - th) / 2;
      break;
    case blGlyphTop:
      gx = (W - w) / 2;
      gy = (H - th - h - s) / 2;
      cx = (W - tw) / 2;
      cy = gy + h + s;
      break;
    case blGlyphBottom:
      gx = (W - w) / 2;
      gy = (H + th + s - h) / 2;
      cx = (W - tw) / 2;
      cy = gy - th - s;
      break;
  }
  // Only the glyph moves here. captionAt_ keeps the unpressed place, because DrawCaption adds its
  // own pixel and would otherwise shift twice.
  if (Pressed()) {
    ++gx;
    ++gy;
  }
  // The list's image size is that of one image, so a double glyph is split into images 0 and 1. A
  // disabled button shows image 1, or a single glyph drawn as disabled.
  TImageList list(w, h);
  list.AddMasked(glyph_, glyph_.GetPixel(0, 0));
  if (twoImages)
    list.Draw(Canvas, gx, gy, Enabled() ? 0 : 1);
  else
    list.Draw(Canvas, gx, gy, 0, Enabled());
  captionAt_ = {cx, cy};
}

void TscButton::DrawCaption(TCanvas& Canvas) {
  if (glyph_.Empty()) {
    TscCustomButton::DrawCaption(Canvas);
    return;
  }
  Canvas.GetBrush().SetStyle(bsClear);
  Canvas.SetFont(GetFont());
  if (boldCaption_) Canvas.GetFont().SetStyle(Canvas.GetFont().GetStyle() | fsBold);
  const int d = Pressed() && Enabled() ? 1 : 0;
  DrawCaptionLine(Canvas, captionAt_.X + d, captionAt_.Y + d);
  boldCaption_ = false;
}

void TscButton::DrawFocus(TCanvas& Canvas) {
  // These looks show the focus by a bold caption, as long as the bold
  // letters keep the caption on its lines and within the button: a caption
  // that would break onto one more line, or run past the button's edges (a
  // word is never broken), keeps its letters and gets the focus rectangle.
  const bool bold = UIStyle() == MacOS || UIStyle() == BlueGlass;
  // Measuring changes the canvas font, which does no harm, since both ways of drawing the caption
  // set the font again.
  auto boldFits = [&] {
    const TRect boldNeed = MeasureCaption(Canvas, true);
    return boldNeed.Height() <= MeasureCaption(Canvas, false).Height() &&
           boldNeed.Width() <= ClientRect().Width();
  };
  // With a glyph the caption is drawn on a single line that cannot wrap, so the bold text is not
  // measured.
  if (bold && (!glyph_.Empty() || boldFits()))
    boldCaption_ = true;
  else
    TscCustomButton::DrawFocus(Canvas);
}

// --- TscImageButton ----------------------------------------------------------------

TscImageButton::TscImageButton(TComponent* AOwner) : TscCustomButton(AOwner) {
  for (auto& p : pictures_) {
    p = std::make_unique<TPicture>();
    // Changing a picture directly, not through SetPicture, must also resize and repaint the
    // button.
    p->OnChange = [this] {
      UpdateAutoSize();
      Invalidate();
    };
  }
  SetBounds(Left(), Top(), 80, 27);
}

// Which indexes the pictures without a check: 0 is normal, 1 pointer over, 2 pressed, 3 disabled.
void TscImageButton::SetPicture(int Which, const TBitmap& Value) {
  pictures_[Which]->Assign(Value);
  UpdateAutoSize();
  Invalidate();
}

void TscImageButton::SetStretch(bool Value) {
  stretch_ = Value;
  Invalidate();
}

void TscImageButton::SetDrawFocused(bool Value) {
  drawFocused_ = Value;
  Invalidate();
}

void TscImageButton::UpdateAutoSize() {
  // The button takes the size of the normal picture, whatever its state, so it does not jump on
  // hover. Without a parent or a normal picture the size stays as it is.
  if (!Parent() || !AutoSize() || PicNormal()->Empty()) return;
  SetBounds(Left(), Top(), PicNormal()->Width(), PicNormal()->Height());
}

void TscImageButton::PictureOrNormal(int Which, TBitmap& Bitmap) const {
  TPicture* p = pictures_[Which].get();
  // A state without its own picture shows the normal one. If that is empty too, Bitmap is left
  // untouched and DrawPicture draws nothing.
  if (p->Empty()) p = pictures_[0].get();
  if (!p->Empty()) Bitmap.Assign(*p->Bitmap());
}

void TscImageButton::GetNormalPicture(TBitmap& Bitmap) { PictureOrNormal(0, Bitmap); }
void TscImageButton::GetMouseOnPicture(TBitmap& Bitmap) { PictureOrNormal(1, Bitmap); }
void TscImageButton::GetMouseDownPicture(TBitmap& Bitmap) { PictureOrNormal(2, Bitmap); }
void TscImageButton::GetDisabledPicture(TBitmap& Bitmap) { PictureOrNormal(3, Bitmap); }

void TscImageButton::DrawPicture(TCanvas& Canvas, TBitmap& Picture) {
  if (Picture.Empty()) return;
  Picture.SetTransparentColor(Picture.GetPixel(0, 0));
  Picture.SetTransparent(pictureTransparent_);
  if (stretch_)
    Canvas.StretchDraw(ClientRect(), Picture);
  else
    Canvas.Draw(0, 0, Picture);
}

void TscImageButton::DrawFocus(TCanvas& Canvas) {
  if (drawFocused_) TscCustomButton::DrawFocus(Canvas);
}

// --- TscArrowButton ----------------------------------------------------------------

TscArrowButton::TscArrowButton(TComponent* AOwner) : TscCustomButton(AOwner) {
  SetBounds(Left(), Top(), 17, 11);
  // As in TscButton, run again here so that this class's own UIStyleChanged is reached.
  SetUIStyle(UIStyle());
}

void TscArrowButton::SetArrow(TscArrowButtonType Value) {
  arrow_ = Value;
  Invalidate();
}

void TscArrowButton::UIStyleChanged() {
  SetTransparent(LookBool(FileTheme(), UIStyle(), 2, kSkinButtonTrans));
}

void TscArrowButton::DrawPicture(TCanvas& Canvas, TBitmap& Picture) {
  if (!Picture.Empty())
    DrawNineSliceBitmap(Picture, Canvas, ClientRect(), pictureTransparent_);
  // Centres an arrow 6 wide and 3 high: at the initial size of 17 by 11 it starts at (5, 4), and
  // the up arrow has its corners at (5, 7), (8, 4) and (11, 7).
  const int x = (Width() - 6) / 2, y = (Height() - 3) / 2;
  Canvas.GetBrush().SetStyle(bsSolid);
  Canvas.GetBrush().SetColor(clBlack);
  Canvas.GetPen().SetColor(clBlack);
  if (arrow_ == scUp)
    Canvas.Polygon({{x, y + 3}, {x + 3, y}, {x + 6, y + 3}});
  else
    Canvas.Polygon({{x, y}, {x + 3, y + 3}, {x + 6, y}});
}

// --- TscToolBarSpeedButton ----------------------------------------------------------

TscToolBarSpeedButton::TscToolBarSpeedButton(TComponent* AOwner) : TCustomPanel(AOwner) {
  RegisterSkinControlClasses();
  SetBevelOuter(bvNone);
  // Adds click events to the style set of the panel, keeping the rest of it, unlike
  // TscCustomButton, which replaces the whole set.
  TControlStyle style = ControlStyle();
  style.Include(csClickEvents);
  SetControlStyle(style);
  SetBounds(Left(), Top(), 18, 18);
}

void TscToolBarSpeedButton::SetGlyph(const TBitmap& Value) {
  glyph_.Assign(Value);
  Invalidate();
}

void TscToolBarSpeedButton::SetToColor(TColor Value) {
  toColor_ = Value;
  Invalidate();
}

void TscToolBarSpeedButton::Paint() {
  TBitmap off(std::max(Width(), 1), std::max(Height(), 1), pf24bit);
  TCanvas& c = off.GetCanvas();
  const TRect all = Rect(0, 0, Width(), Height());
  // Equal colours give a flat fill; otherwise the background is a vertical gradient between the
  // two.
  if (toColor_ == Color()) {
    c.GetBrush().SetColor(Color());
    c.FillRect(all);
  } else {
    DrawVerticalGradient(c, all, Color(), toColor_);
  }
  if (!glyph_.Empty()) {
    // The hover frame is drawn only when there is a glyph. It is one pixel wide and the glyph
    // starts at (1, 1), so the initial 18 by 18 leaves room for a glyph of 16 by 16 inside it.
    if (mouseOver_) {
      c.GetBrush().SetColor(clBlack);
      c.FrameRect(all);
    }
    // Transparency is set on a local bitmap, so painting does not alter the setting of glyph_.
    TBitmap g(glyph_);
    g.SetTransparent(true);
    c.Draw(1, 1, g);
  }
  Canvas()->Draw(0, 0, off);
}

void TscToolBarSpeedButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // As Paint fills the whole area from its own bitmap, the erase is skipped here too.
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case CM_MOUSEENTER:
      mouseOver_ = true;
      Invalidate();
      break;
    case CM_MOUSELEAVE:
      mouseOver_ = false;
      Invalidate();
      break;
    default:
      break;
  }
  TCustomPanel::WndProc(Message);
}
