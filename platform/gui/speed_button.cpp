/*
 * Implements a windowless button whose mouse and control messages change a few state flags and
 * call Invalidate; Paint later turns the flags into a picture. DrawFace must run before
 * DrawContent, because it fills the background. down_ is the lasting state that Click changes
 * within a group, while pressed_ lasts only as long as the mouse button is held over the control.
 * Buttons of one group find each other through their common parent.
 */
#include "platform/gui/speed_button.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/control_text.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/image_list.h"
#include "platform/gui/win_control.h"

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks});
  SetBounds(Left(), Top(), 23, 22);
}

void TSpeedButton::SetDown(bool Value) {
  // Outside a group nothing can stay down, so true becomes false here.
  if (groupIndex_ == 0) Value = false;
  if (down_ == Value) return;
  // The button down in a group without AllowAllUp stays down until
  // another of the group goes down.
  if (down_ && !allowAllUp_ && !Value) return;
  down_ = Value;
  if (Value) UpdateExclusive();
  Invalidate();
}

// Releases the others by writing down_ directly, since SetDown(false) would refuse while their
// AllowAllUp is off. Without a parent there are no siblings to release.
void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
        b && b != this && b->groupIndex_ == groupIndex_ && b->down_) {
      b->down_ = false;
      b->Invalidate();
    }
}

void TSpeedButton::SetGroupIndex(int Value) {
  groupIndex_ = Value;
  // Leaving the group releases the button directly, as SetDown(false) would refuse without
  // AllowAllUp.
  if (Value == 0 && down_) {
    down_ = false;
    Invalidate();
  }
}

void TSpeedButton::SetAllowAllUp(bool Value) { allowAllUp_ = Value; }

void TSpeedButton::SetFlat(bool Value) {
  flat_ = Value;
  Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap& Value) {
  glyph_.Assign(Value);
  // A strip of square pictures tells how many it holds.
  int h = glyph_.GetHeight(), w = glyph_.GetWidth();
  // A 64 by 16 strip gives 4 pictures and a 16 by 16 one gives 1; 40 by 16 or 96 by 16 leaves the
  // count as it was.
  if (h > 0 && w % h == 0 && w / h >= 1 && w / h <= 4) numGlyphs_ = w / h;
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int Value) {
  // At least 1, because DrawContent divides the glyph width by it.
  numGlyphs_ = std::clamp(Value, 1, 4);
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
  layout_ = Value;
  Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
  spacing_ = Value;
  Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
  margin_ = Value;
  Invalidate();
}

void TSpeedButton::Click() {
  // With AllowAllUp a click flips the state; without it SetDown(true) leaves a button that is
  // already down as it is. This runs before the inherited Click, so code called from there sees
  // the new Down().
  if (groupIndex_ != 0) SetDown(allowAllUp_ && down_ ? false : true);
  TGraphicControl::Click();
}

void TSpeedButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      mouseIn_ = true;
      if (flat_ && Enabled()) Invalidate();
      break;
    case CM_MOUSELEAVE:
      mouseIn_ = false;
      if (flat_) Invalidate();
      break;
    case WM_CANCELMODE:
      // tracking_ must go as well, or the next MouseMove inside the button would press it again.
      tracking_ = pressed_ = false;
      Invalidate();
      break;
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
  TGraphicControl::WndProc(Message);
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && Enabled()) {
    tracking_ = pressed_ = true;
    Invalidate();
  }
  TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  // tracking_ lasts while the button is held; pressed_ follows the mouse in and out, with a
  // repaint only when it crosses the edge.
  if (tracking_) {
    bool in = ClientRect().Contains(X, Y);
    if (in != pressed_) {
      pressed_ = in;
      Invalidate();
    }
  }
  TGraphicControl::MouseMove(Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && tracking_) {
    tracking_ = pressed_ = false;
    Invalidate();
  }
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::Paint() {
  bool pushed = pressed_ || down_;
  DrawFace(*Canvas(), pushed);
  DrawContent(*Canvas(), pushed);
}

void TSpeedButton::DrawFace(TCanvas& Canvas, bool Pushed) {
  TRect r = ClientRect();
  Canvas.GetBrush().SetStyle(bsSolid);
  if (flat_) {
    Canvas.GetBrush().SetColor(Color());
    Canvas.FillRect(r);
    if (Pushed)
      Frame3D(Canvas, r, clBtnShadow, clBtnHighlight, 1);
    else if (mouseIn_ && Enabled())
      Frame3D(Canvas, r, clBtnHighlight, clBtnShadow, 1);
  } else if (Pushed) {
    Frame3D(Canvas, r, cl3DDkShadow, clBtnHighlight, 1);
    Frame3D(Canvas, r, clBtnShadow, cl3DLight, 1);
  } else {
    Frame3D(Canvas, r, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(Canvas, r, cl3DLight, clBtnShadow, 1);
  }
  // A button held down by its group shows a dithered face.
  TColor face = down_ && !pressed_ ? clBtnHighlight : Color();
  Canvas.GetBrush().SetColor(face);
  if (!flat_ || down_) Canvas.FillRect(r);
}

void TSpeedButton::DrawContent(TCanvas& Canvas, bool Pushed) {
  const std::string caption = Caption();
  Canvas.SetFont(GetFont());
  TSize text{0, 0};
  if (!caption.empty()) {
    TRect calc = ClientRect();
    DrawControlText(Canvas, caption, calc, DT_SINGLELINE | DT_CALCRECT, true);
    text = {calc.Width(), calc.Height()};
  }
  int gw = glyph_.Empty() ? 0 : glyph_.GetWidth() / numGlyphs_;
  int gh = glyph_.Empty() ? 0 : glyph_.GetHeight();
  int space = (gw > 0 && text.cx > 0) ? spacing_ : 0;
  const int W = Width(), H = Height();
  int gx, gy, tx, ty;
  bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
  if (horizontal) {
    int total = gw + space + text.cx;
    // A negative margin centres glyph, gap and text as one block: width 75, glyph 16, spacing 4
    // and text 30 make a total of 50, so start is 12 and tx is 32.
    int start = margin_ >= 0 ? margin_ : (W - total) / 2;
    gy = (H - gh) / 2;
    ty = (H - text.cy) / 2;
    if (layout_ == blGlyphLeft) {
      gx = start;
      tx = gx + gw + space;
    } else {
      tx = start;
      gx = tx + text.cx + space;
      if (margin_ >= 0) {
        // With a margin the glyph is placed from the right edge: in the same button a margin of 4
        // puts it at 55 and the text at 21.
        gx = W - margin_ - gw;
        tx = gx - space - text.cx;
      }
    }
  } else {
    int total = gh + space + text.cy;
    int start = margin_ >= 0 ? margin_ : (H - total) / 2;
    gx = (W - gw) / 2;
    tx = (W - text.cx) / 2;
    if (layout_ == blGlyphTop) {
      gy = start;
      ty = gy + gh + space;
    } else {
      ty = start;
      gy = ty + text.cy + space;
    }
  }
  if (Pushed) {
    gx += 1;
    gy += 1;
    tx += 1;
    ty += 1;
  }
  if (gw > 0) {
    // The picture for the state, each masked by its bottom-left colour.
    int index = 0;
    bool greyed = false;
    // Disabled is tested first, then pressed, then down; a pressed or down state whose picture the
    // strip lacks ends at picture 0.
    if (!Enabled()) {
      if (numGlyphs_ > 1)
        index = 1;
      else
        greyed = true;
    } else if (pressed_ && numGlyphs_ > 2) {
      index = 2;
    } else if (down_ && numGlyphs_ > 3) {
      index = 3;
    }
    TImageList list(gw, gh);
    list.AddMasked(glyph_, glyph_.GetPixel(0, gh - 1));
    list.Draw(Canvas, gx, gy, index, !greyed);
  }
  if (!caption.empty()) {
    Canvas.GetBrush().SetStyle(bsClear);
    TRect r = Bounds(tx, ty, text.cx, text.cy);
    DrawControlText(Canvas, caption, r, DT_SINGLELINE, Enabled());
  }
}
