#pragma once
// The push buttons of the skinned controls. `TscCustomButton` paints itself
// off screen from a picture for its state (normal, mouse over, pressed,
// disabled), a caption and a focus mark, and behaves like a dialog button:
// Default (Enter), Cancel (Esc), ModalResult, accelerators, Space and
// Enter, and a repeat notification while the left button is held. Its
// descendants differ in where the pictures come from:
//   `TscButton`      the look's button strip over the whole button, with an
//                    optional glyph beside the caption;
//   `TscImageButton` four pictures of its own;
//   `TscArrowButton` the button strip with a small black arrow.
// `TscToolBarSpeedButton` is a small gradient button with a glyph.
// User-interface thread only.

#include <memory>

#include "platform/gui/bitmap.h"
#include "platform/gui/custom_control.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/form.h"
#include "platform/gui/picture.h"
#include "platform/gui/speed_button.h"
#include "ui/skin/theme.h"

class TTimer;
class TscFileTheme;

// The private message a skinned button answers 1 to, so that another one
// can tell that the focus is on a skinned button.
constexpr UINT SCM_ISSKINBUTTON = 35768;

class TscCustomButton : public TCustomControl {
 public:
  explicit TscCustomButton(TComponent* AOwner);
  ~TscCustomButton() override;

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool Value) { cancel_ = Value; }
  // Stores the flag; once the button has a window on a form, every button
  // of the form looks again at whether Enter clicks it.
  bool Default() const { return default_; }
  void SetDefault(bool Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult Value) { modalResult_ = Value; }
  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  // Repeat interval of OnMouseContinuouslyDown in milliseconds; a negative
  // value gives a timer of interval 0, which never fires.
  int MouseContinuouslyDownInterval() const { return repeatInterval_; }
  void SetMouseContinuouslyDownInterval(int Value) { repeatInterval_ = Value; }
  int FocusedRectMargin() const { return focusedRectMargin_; }
  void SetFocusedRectMargin(int Value);
  void SetEnabled(bool Value) override;

  // Whether Enter clicks this button now.
  bool ActiveDefault() const { return activeDefault_; }
  bool MouseOver() const { return mouseOver_; }
  bool Pressed() const { return pressed_; }
  // The repeat timer while the left button is held, else null.
  TTimer* RepeatTimer() const { return repeatTimer_.get(); }

  void Click() override;

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;
  TNotifyEvent OnMouseContinuouslyDown;

 protected:
  virtual void UpdateAutoSize();
  virtual void CaptionChanged() {}
  virtual void ButtonFontChanged();
  virtual void TransparentChanged();
  virtual void EnabledChanged() {}
  virtual void UIStyleChanged() {}
  virtual void DrawPicture(TCanvas& Canvas, TBitmap& Picture);
  virtual void DrawCaption(TCanvas& Canvas);
  virtual void DrawFocus(TCanvas& Canvas);
  virtual void GetNormalPicture(TBitmap& Bitmap);
  virtual void GetMouseOnPicture(TBitmap& Bitmap);
  virtual void GetMouseDownPicture(TBitmap& Bitmap);
  virtual void GetDisabledPicture(TBitmap& Bitmap);

  void Paint() override;
  void WndProc(TMessage& Message) override;
  void CreateWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Piece `Index` of 3 of the look's button strip (skin "SKIN2_BUTTON").
  void LookButtonPiece(TBitmap& Bitmap, int Index) const;
  // Paints the background under the button (parent or Color).
  void PaintBackground(TCanvas& Canvas);
  // The caption drawn disabled (white one pixel right and down, then grey)
  // or in the font's colour, at (X, Y) single-line.
  void DrawCaptionLine(TCanvas& Canvas, int X, int Y);
  // Sets the canvas to the caption's font (bold added when asked) and
  // returns the room the caption takes, broken into lines at word ends
  // within the client rectangle.
  TRect MeasureCaption(TCanvas& Canvas, bool Bold);
  void StopPressing();

  bool pictureTransparent_ = false;
  bool boldCaption_ = false;

 private:
  bool autoSize_ = false;
  bool cancel_ = false;
  bool default_ = false;
  bool transparent_ = false;
  TModalResult modalResult_ = mrNone;
  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  std::unique_ptr<TTimer> repeatTimer_;
  int repeatInterval_ = 100;
  int focusedRectMargin_ = 2;
  bool activeDefault_ = false;
  bool mouseOver_ = false;
  bool pressed_ = false;
};

class TscButton : public TscCustomButton {
 public:
  explicit TscButton(TComponent* AOwner);

  // A glyph twice as wide as high holds two images: normal and disabled.
  TBitmap* Glyph() { return &glyph_; }
  const TBitmap& GetGlyph() const { return glyph_; }
  void SetGlyph(const TBitmap& Value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout Value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int Value);
  // Reads 0; writing has no effect.
  int ResHandle() const { return 0; }
  void SetResHandle(int) {}

 protected:
  void DrawPicture(TCanvas& Canvas, TBitmap& Picture) override;
  void DrawCaption(TCanvas& Canvas) override;
  void DrawFocus(TCanvas& Canvas) override;
  void UIStyleChanged() override;

 private:
  TBitmap glyph_;
  TButtonLayout layout_ = blGlyphLeft;
  int spacing_ = 4;
  TPoint captionAt_;
};

class TscImageButton : public TscCustomButton {
 public:
  explicit TscImageButton(TComponent* AOwner);

  TPicture* PicNormal() const { return pictures_[0].get(); }
  TPicture* PicMouseOn() const { return pictures_[1].get(); }
  TPicture* PicMouseDown() const { return pictures_[2].get(); }
  TPicture* PicDisabled() const { return pictures_[3].get(); }
  // Copies the picture, sizes the button (AutoSize) and repaints.
  void SetPicture(int Which, const TBitmap& Value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  bool DrawFocused() const { return drawFocused_; }
  void SetDrawFocused(bool Value);
  // Always reads FromThemeFile: the button's look is its pictures.
  TscUIStyle ImageUIStyle() const { return FromThemeFile; }

 protected:
  void UpdateAutoSize() override;
  void DrawPicture(TCanvas& Canvas, TBitmap& Picture) override;
  void DrawFocus(TCanvas& Canvas) override;
  void GetNormalPicture(TBitmap& Bitmap) override;
  void GetMouseOnPicture(TBitmap& Bitmap) override;
  void GetMouseDownPicture(TBitmap& Bitmap) override;
  void GetDisabledPicture(TBitmap& Bitmap) override;

 private:
  void PictureOrNormal(int Which, TBitmap& Bitmap) const;
  std::unique_ptr<TPicture> pictures_[4];
  bool stretch_ = false;
  bool drawFocused_ = false;
};

enum TscArrowButtonType { scUp, scDown };

class TscArrowButton : public TscCustomButton {
 public:
  explicit TscArrowButton(TComponent* AOwner);
  TscArrowButtonType Arrow() const { return arrow_; }
  void SetArrow(TscArrowButtonType Value);

 protected:
  void DrawPicture(TCanvas& Canvas, TBitmap& Picture) override;
  void DrawCaption(TCanvas&) override {}
  void UIStyleChanged() override;

 private:
  TscArrowButtonType arrow_ = scUp;
};

class TscToolBarSpeedButton : public TCustomPanel {
 public:
  explicit TscToolBarSpeedButton(TComponent* AOwner);
  TBitmap* Glyph() { return &glyph_; }
  const TBitmap& GetGlyph() const { return glyph_; }
  void SetGlyph(const TBitmap& Value);
  TColor ToColor() const { return toColor_; }
  void SetToColor(TColor Value);
  bool MouseOver() const { return mouseOver_; }

 protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;

 private:
  TBitmap glyph_;
  TColor toColor_ = clBtnFace;
  bool mouseOver_ = false;
};
