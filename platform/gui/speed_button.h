#pragma once
// `TSpeedButton`: a button without a window (it never takes the focus), for
// tool bars: a glyph and/or a caption, flat (a frame only under the mouse
// or while down) or raised. With a GroupIndex it stays down when clicked
// and releases the other buttons of its parent with the same GroupIndex;
// with AllowAllUp a click on the down button releases it too.
// Drawn in DrawFace and DrawContent, which descendants may replace.

#include "platform/gui/bitmap.h"
#include "platform/gui/graphic_control.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* AOwner);

  bool Down() const { return down_; }
  void SetDown(bool Value);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int Value);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  // Up to four pictures side by side: up, disabled, pressed, down; a
  // missing disabled one is drawn greyed from the first.
  TBitmap* Glyph() { return &glyph_; }
  void SetGlyph(const TBitmap& Value);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int Value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout Value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int Value);
  int Margin() const { return margin_; }
  void SetMargin(int Value);
  // Whether the mouse is over the button.
  bool MouseInControl() const { return mouseIn_; }
  // Whether the left button holds it with the mouse over it.
  bool Pressed() const { return pressed_; }

  void Click() override;

 protected:
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;
  virtual void DrawFace(TCanvas& Canvas, bool Pushed);
  virtual void DrawContent(TCanvas& Canvas, bool Pushed);

 private:
  void UpdateExclusive();

  TBitmap glyph_;
  int numGlyphs_ = 1;
  bool down_ = false;
  bool pressed_ = false;  // held with the mouse over it
  bool tracking_ = false;
  bool mouseIn_ = false;
  int groupIndex_ = 0;
  bool allowAllUp_ = false;
  bool flat_ = false;
  TButtonLayout layout_ = blGlyphLeft;
  int spacing_ = 4;
  int margin_ = -1;
};
