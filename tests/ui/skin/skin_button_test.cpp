// The skinned push buttons driven by scripted mouse and keys: the state
// pictures of every look, Default, Cancel, accelerators and Space, the
// repeat notification's timing, auto-size, focus marks and glyph layouts.

#include "ui/skin/skin_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/custom_edit.h"
#include "platform/gui/timer.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/picture_helpers.h"

namespace {

class SkinButtons : public SkinControlTest {
 protected:
  TscButton* NewButton(const char* name, int left, int top, TscUIStyle look = DeepBlue) {
    auto* b = new TscButton(form_);
    b->SetName(name);
    b->SetParent(form_);
    b->SetUIStyle(look);
    b->SetBounds(left, top, 80, 25);
    return b;
  }
  // The button's picture as it should look in a state: the form's face
  // under it, then piece `piece` of the look's strip in nine pieces.
  TBitmap Expected(TscButton* b, TscUIStyle look, int piece) {
    TBitmap under = Shot(form_);
    TBitmap out(b->Width(), b->Height(), pf24bit);
    out.GetCanvas().GetBrush().SetColor(under.GetPixel(2, 2));
    out.GetCanvas().FillRect(Bounds(0, 0, b->Width(), b->Height()));
    TBitmap part;
    GetBuiltinThemeBitmapPart(look == FromThemeFile ? DeepBlue : look, 1, &part, piece, 3);
    DrawNineSliceBitmap(part, out.GetCanvas(), Bounds(0, 0, b->Width(), b->Height()),
                        GetBuiltinThemeBool(look == FromThemeFile ? DeepBlue : look, 2));
    return out;
  }
  // The pixels of `b` that change when it takes the focus from `other`: on
  // the focus rectangle 2 pixels inside its edge, and elsewhere.
  struct TFocusChange {
    int OnRing = 0, Elsewhere = 0;
  };
  TFocusChange FocusChange(TscButton* b, TscButton* other) {
    other->SetFocus();
    const TBitmap unfocused = Shot(b);
    b->SetFocus();
    const TBitmap focused = Shot(b);
    const TRect ring = InflateRect(Bounds(0, 0, b->Width(), b->Height()), -2, -2);
    TFocusChange change;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) {
        if (unfocused.GetPixel(x, y) == focused.GetPixel(x, y)) continue;
        const bool edge =
            ((x == ring.Left || x == ring.Right - 1) && y >= ring.Top && y < ring.Bottom) ||
            ((y == ring.Top || y == ring.Bottom - 1) && x >= ring.Left && x < ring.Right);
        ++(edge ? change.OnRing : change.Elsewhere);
      }
    return change;
  }
};

// Every look in every state shows its piece of the look's strip; a
// FromThemeFile button without a skin file looks DeepBlue.
TEST_F(SkinButtons, StatePicturesOfEveryLook) {
  enum State { Normal, MouseOver, Held, Disabled };
  struct Case {
    State state;
    int piece;
  };
  const Case cases[] = {{Normal, 1}, {MouseOver, 2}, {Held, 3}, {Disabled, 1}};
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass, FromThemeFile}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(UIStyleNames()[look] + " state " + std::to_string(c.state));
      TscButton* b = NewButton("Plain", 40, 40, look);
      b->SetTabStop(false);  // no focus mark
      MoveTo(form_, {300, 250});
      if (c.state == MouseOver) MoveTo(b, {40, 12});
      if (c.state == Held) {
        MoveTo(b, {40, 12});
        Press(b, {40, 12});
      }
      if (c.state == Disabled) b->SetEnabled(false);
      EXPECT_EQ(b->MouseOver(), c.state == MouseOver || c.state == Held);
      EXPECT_EQ(b->Pressed(), c.state == Held);
      const TBitmap shown = Shot(b);
      const TBitmap expected = Expected(b, look, c.piece);
      EXPECT_EQ(DifferentPixels(shown, expected), 0);
      if (c.state == Held) Release(b, {40, 12});
      delete b;
    }
  }
}

// Which button Enter, Esc, Space and accelerators click, by where the
// focus is.
TEST_F(SkinButtons, DefaultCancelAndAcceleratorRules) {
  auto* edit = new TEdit(form_);
  edit->SetParent(form_);
  edit->SetBounds(10, 10, 100, 21);
  TscButton* ok = NewButton("Ok", 10, 50);
  ok->SetCaption("&Uložit");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  TscButton* cancel = NewButton("Cancel", 100, 50);
  cancel->SetCaption("Zrušit");
  cancel->SetCancel(true);
  TscButton* print = NewButton("Print", 190, 50);
  print->SetCaption("&Tisk");
  std::vector<std::string> clicks;
  for (TscButton* b : {ok, cancel, print})
    b->OnClick = [&clicks](TObject* s) { clicks.push_back(static_cast<TscButton*>(s)->Name()); };

  struct Case {
    const char* name;
    TWinControl* focus;
    int key;
    int mods;
    char ch;
    const char* clicked;  // "" for none
  };
  const Case cases[] = {
      {"Enter in an edit clicks Default", edit, VK_RETURN, None, '\r', "Ok"},
      {"Esc in an edit clicks Cancel", edit, VK_ESCAPE, None, 27, "Cancel"},
      {"Enter on another button clicks that one", print, VK_RETURN, None, '\r', "Print"},
      {"Space on a button clicks it", cancel, VK_SPACE, None, ' ', "Cancel"},
      {"Alt+T in an edit clicks Tisk", edit, 'T', Alt, 't', "Print"},
      {"T alone in an edit is typing", edit, 'T', None, 't', ""},
      {"T alone on a skinned button clicks Tisk", cancel, 'T', None, 't', "Print"},
      {"Ctrl+Enter clicks nothing", edit, VK_RETURN, Ctrl, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks.clear();
    form_->SetModalResult(mrNone);
    c.focus->SetFocus();
    Pump();
    Key(c.key, c.mods, c.ch);
    if (*c.clicked) {
      ASSERT_EQ(clicks.size(), 1u);
      EXPECT_EQ(clicks[0], c.clicked);
    } else {
      EXPECT_TRUE(clicks.empty());
    }
    EXPECT_EQ(form_->ModalResult(), std::string(c.clicked) == "Ok" ? mrOk : mrNone);
  }
  // A disabled Default button answers no Enter.
  ok->SetEnabled(false);
  edit->SetFocus();
  clicks.clear();
  Key(VK_RETURN, None, '\r');
  EXPECT_TRUE(clicks.empty());
}

// The repeat notification comes every MouseContinuouslyDownInterval while
// the left button is held, and stops with the release; a negative interval
// gives a timer that never fires.
TEST_F(SkinButtons, RepeatWhileHeld) {
  TscButton* b = NewButton("Repeat", 40, 40);
  std::vector<std::uint32_t> ticks;
  b->OnMouseContinuouslyDown = [&ticks](TObject*) { ticks.push_back(GetTickCount()); };
  const std::uint32_t start = GetTickCount();
  Press(b, {10, 10});
  ASSERT_NE(b->RepeatTimer(), nullptr);
  EXPECT_EQ(b->RepeatTimer()->Interval(), 100u);
  ASSERT_TRUE(RunUntil([&] { return ticks.size() >= 4; }));
  EXPECT_GE(ticks[0] - start, 95u);
  for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 95u) << i;
  Release(b, {10, 10});
  EXPECT_EQ(b->RepeatTimer(), nullptr);
  const std::size_t held = ticks.size();
  // Another timer of the same loop: by its tick, a running repeat would
  // have fired twice.
  TTimer probe(nullptr);
  probe.SetInterval(250);
  bool probed = false;
  probe.OnTimer = [&probed](TObject*) { probed = true; };
  ASSERT_TRUE(RunUntil([&] { return probed; }));
  EXPECT_EQ(ticks.size(), held);

  b->SetMouseContinuouslyDownInterval(-5);
  Press(b, {10, 10});
  ASSERT_NE(b->RepeatTimer(), nullptr);
  EXPECT_EQ(b->RepeatTimer()->Interval(), 0u);
  probed = false;
  ASSERT_TRUE(RunUntil([&] { return probed; }));
  EXPECT_EQ(ticks.size(), held);
  // Dragged off and released outside: the repeat ends too.
  MoveTo(form_, {300, 250});
  Release(form_, {300, 250});
  EXPECT_EQ(b->RepeatTimer(), nullptr);
}

TEST_F(SkinButtons, AutoSizeFromTheLooksStrip) {
  struct Case {
    TscUIStyle look;
    int width, height;
  };
  for (const Case& c : {Case{MacOS, 84, 23}, Case{WinXP, 18, 21}, Case{BlueGlass, 77, 27},
                        Case{FromThemeFile, 24, 21}}) {
    TscButton* b = NewButton("Sized", 10, 10, c.look);
    b->SetAutoSize(true);
    EXPECT_EQ(b->Width(), c.width) << UIStyleNames()[c.look];
    EXPECT_EQ(b->Height(), c.height) << UIStyleNames()[c.look];
    delete b;
  }
}

// MacOS and BlueGlass show the focus by a bold caption; the other looks by
// a focus rectangle FocusedRectMargin inside the edge.
TEST_F(SkinButtons, FocusMarks) {
  for (TscUIStyle look : {MacOS, BlueGlass, DeepBlue, WinXP}) {
    SCOPED_TRACE(UIStyleNames()[look]);
    TscButton* b = NewButton("Focus", 40, 40, look);
    b->SetCaption("OK");
    auto* other = NewButton("Other", 200, 40, look);
    const TFocusChange change = FocusChange(b, other);
    const bool bold = look == MacOS || look == BlueGlass;
    EXPECT_EQ(change.OnRing > 0, !bold);
    EXPECT_EQ(change.Elsewhere > 0, bold);
    delete b;
    delete other;
  }
}

// A caption that fits its button, but would not in bold, keeps its
// letters and its lines when focused in the MacOS look: the focus shows by
// the rectangle. Two words would break onto one more line; one word would
// run past both edges of the button.
TEST_F(SkinButtons, FocusKeepsTheCaptionsLines) {
  for (const char* caption : {"do objednávky", "převzít"}) {
    SCOPED_TRACE(caption);
    TscButton* b = NewButton("Long", 40, 40, MacOS);
    b->SetCaption(caption);
    TBitmap probe(1, 1);
    TCanvas& c = probe.GetCanvas();
    c.SetFont(b->GetFont());
    TRect plain;
    c.DrawText(b->Caption(), plain, DT_SINGLELINE | DT_CALCRECT);
    c.GetFont().SetStyle(c.GetFont().GetStyle() | fsBold);
    TRect bold;
    c.DrawText(b->Caption(), bold, DT_SINGLELINE | DT_CALCRECT);
    ASSERT_GT(bold.Width(), plain.Width() + 2);
    b->SetBounds(40, 40, plain.Width() + 2, 25);
    auto* other = NewButton("Other", 200, 40, MacOS);
    const TFocusChange change = FocusChange(b, other);
    EXPECT_GT(change.OnRing, 0);
    EXPECT_EQ(change.Elsewhere, 0) << "the caption changed";
    delete b;
    delete other;
  }
}

// The glyph's place by Layout (all divisions towards zero), and the two
// images of a glyph twice as wide as high.
TEST_F(SkinButtons, GlyphLayouts) {
  TscButton* b = NewButton("Glyph", 40, 40, DeepBlue);
  b->SetBounds(40, 40, 120, 60);
  b->SetTabStop(false);
  b->SetCaption("Tisk");
  TBitmap probe(1, 1);
  probe.GetCanvas().SetFont(b->GetFont());
  TRect need;
  probe.GetCanvas().DrawText("Tisk", need, DT_SINGLELINE | DT_CALCRECT);
  const int tw = need.Width(), th = need.Height(), s = 4, W = 120, H = 60;

  // Red with one white pixel in the corner (the mask colour), and the two
  // image form: red (normal) then blue (disabled).
  TBitmap one(16, 16, pf24bit);
  one.GetCanvas().GetBrush().SetColor(clRed);
  one.GetCanvas().FillRect(Bounds(0, 0, 16, 16));
  one.SetPixel(0, 0, clWhite);
  auto redBox = [](const TBitmap& shot, TColor ink) {
    TRect r{10000, 10000, -1, -1};
    for (int y = 0; y < shot.GetHeight(); ++y)
      for (int x = 0; x < shot.GetWidth(); ++x)
        if (shot.GetPixel(x, y) == ink) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    return r;
  };
  struct Case {
    TButtonLayout layout;
    int gx, gy;
  };
  const Case cases[] = {
      {blGlyphLeft, (W - 16 - tw - s) / 2, (H - 16) / 2},
      {blGlyphRight, (W + tw + s - 16) / 2, (H - 16) / 2},
      {blGlyphTop, (W - 16) / 2, (H - th - 16 - s) / 2},
      {blGlyphBottom, (W - 16) / 2, (H + th + s - 16) / 2},
  };
  b->SetGlyph(one);
  for (const Case& c : cases) {
    b->SetLayout(c.layout);
    const TRect r = redBox(Shot(b), clRed);
    EXPECT_EQ(r.Left, c.gx) << c.layout;
    EXPECT_EQ(r.Top, c.gy) << c.layout;
    EXPECT_EQ(r.Width(), 16);
  }

  TBitmap two(32, 16, pf24bit);
  two.GetCanvas().GetBrush().SetColor(clRed);
  two.GetCanvas().FillRect(Bounds(0, 0, 16, 16));
  two.GetCanvas().GetBrush().SetColor(clBlue);
  two.GetCanvas().FillRect(Bounds(16, 0, 16, 16));
  two.SetPixel(0, 0, clWhite);
  b->SetGlyph(two);
  b->SetLayout(blGlyphLeft);
  TBitmap shot = Shot(b);
  EXPECT_EQ(redBox(shot, clRed).Width(), 16);
  EXPECT_EQ(redBox(shot, clBlue).Right, -1);
  b->SetEnabled(false);
  shot = Shot(b);
  EXPECT_EQ(redBox(shot, clRed).Right, -1);
  EXPECT_EQ(redBox(shot, clBlue).Width(), 16);
}

// The image button shows its own pictures, PicNormal for any it lacks;
// the arrow button draws its arrow over the look's button.
TEST_F(SkinButtons, ImageAndArrowButtons) {
  auto* image = new TscImageButton(form_);
  image->SetParent(form_);
  image->SetBounds(10, 10, 30, 20);
  image->SetAutoSize(true);
  TBitmap green(24, 18, pf24bit);
  green.GetCanvas().GetBrush().SetColor(clLime);
  green.GetCanvas().FillRect(Bounds(0, 0, 24, 18));
  image->SetPicture(0, green);
  EXPECT_EQ(image->Width(), 24);
  EXPECT_EQ(image->Height(), 18);
  EXPECT_EQ(GetPropText(image, "UIStyle"), "FromThemeFile");
  MoveTo(image, {5, 5});
  EXPECT_TRUE(image->MouseOver());
  EXPECT_EQ(Shot(image).GetPixel(12, 9), clLime);
  image->SetEnabled(false);
  EXPECT_EQ(Shot(image).GetPixel(12, 9), clLime);

  auto* up = new TscArrowButton(form_);
  up->SetParent(form_);
  up->SetUIStyle(WinXP);
  up->SetBounds(60, 10, 17, 11);
  const TBitmap shown = Shot(up);
  const int x = (17 - 6) / 2, y = (11 - 3) / 2;
  EXPECT_EQ(shown.GetPixel(x + 3, y), clBlack);      // the tip
  EXPECT_EQ(shown.GetPixel(x + 3, y + 2), clBlack);  // the body
  EXPECT_NE(shown.GetPixel(x + 3, y + 5), clBlack);  // below it
  up->SetArrow(scDown);
  EXPECT_EQ(Shot(up).GetPixel(x + 3, y + 3), clBlack);
  EXPECT_NE(Shot(up).GetPixel(x + 3, y - 2), clBlack);
}

// The small tool-bar button: a gradient from Color to ToColor (one colour
// when they are equal), a black frame under the mouse when it has a glyph,
// the glyph at (1, 1), and a click.
TEST_F(SkinButtons, ToolBarSpeedButton) {
  auto* tool = new TscToolBarSpeedButton(form_);
  tool->SetParent(form_);
  tool->SetLeft(30);
  tool->SetTop(30);
  EXPECT_EQ(tool->Width(), 18);
  EXPECT_EQ(tool->Height(), 18);
  tool->SetColor(0xF0F0F0);
  tool->SetToColor(0xF0F0F0);
  TBitmap shown = Shot(tool);
  EXPECT_EQ(shown.GetPixel(0, 0), 0xF0F0F0);
  EXPECT_EQ(shown.GetPixel(17, 17), 0xF0F0F0);
  tool->SetToColor(0x101010);
  shown = Shot(tool);
  EXPECT_EQ(shown.GetPixel(5, 0), 0xF0F0F0);
  EXPECT_EQ(shown.GetPixel(5, 17), 0x101010);
  EXPECT_LT(shown.GetPixel(5, 9) & 0xFF, 0xF0);
  EXPECT_GT(shown.GetPixel(5, 9) & 0xFF, 0x10);

  TBitmap glyph(4, 4, pf24bit);
  glyph.GetCanvas().GetBrush().SetColor(clRed);
  glyph.GetCanvas().FillRect(Bounds(0, 0, 4, 4));
  glyph.SetPixel(0, 3, clWhite);  // the transparent colour (bottom left)
  tool->SetGlyph(glyph);
  MoveTo(form_, {300, 250});
  shown = Shot(tool);
  EXPECT_NE(shown.GetPixel(9, 0), clBlack);
  EXPECT_EQ(shown.GetPixel(2, 2), clRed);
  EXPECT_EQ(shown.GetPixel(1, 4), shown.GetPixel(0, 4)) << "the mask colour is left out";
  MoveTo(tool, {9, 9});
  EXPECT_TRUE(tool->MouseOver());
  shown = Shot(tool);
  EXPECT_EQ(shown.GetPixel(9, 0), clBlack);
  EXPECT_EQ(shown.GetPixel(0, 9), clBlack);
  int clicks = 0;
  tool->OnClick = [&clicks](TObject*) { ++clicks; };
  Click(tool, {9, 9});
  EXPECT_EQ(clicks, 1);
  MoveTo(form_, {300, 250});
  EXPECT_FALSE(tool->MouseOver());
}

}  // namespace
