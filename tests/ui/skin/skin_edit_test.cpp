// The skinned edits: the number edit's key filter and formatting under the
// Czech separators (decimal comma or point, blanks between thousands), the
// spin edit's clamping, buttons, keys and refusals, and the flat border of
// each look.

#include "ui/skin/skin_edit.h"

#include <gtest/gtest.h>

#include "platform/rtl/format_settings.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/skin_button.h"

namespace {

// The process-wide separators for one test, put back afterwards.
class Separators {
 public:
  Separators(char decimal, char thousand) : saved_(FormatSettings) {
    FormatSettings.DecimalSeparator = decimal;
    FormatSettings.ThousandSeparator = thousand;
  }
  ~Separators() { FormatSettings = saved_; }

 private:
  TFormatSettings saved_;
};

TEST(NumberEditKeys, WhatTheMaskAndTheTextAllow) {
  struct Case {
    const char* mask;
    const char* text;
    int caret;
    char key;
    char decimal;
    bool accepted;
  };
  const Case cases[] = {
      {"0.00", "12", 2, '7', ',', true},
      {"0.00", "12", 2, '\b', ',', true},
      {"0.00", "12", 2, ',', ',', true},     // Czech decimal comma
      {"0.00", "12,5", 4, ',', ',', false},  // only one separator
      {"0.00", "12", 2, '.', ',', false},    // the point is not the separator then
      {"0.00", "12", 2, '.', '.', true},     // the program's decimal point
      {"0.00", "1.5", 3, '.', '.', false},
      {"0", "12", 2, '.', '.', false},  // no decimals in the mask
      {"0", "12", 2, ',', ',', false},
      {"0", "12", 2, '-', '.', false},  // no sign in the mask
      {"-0.00", "12", 0, '-', '.', true},
      {"-0.00", "12", 1, '-', '.', false},   // only at the start
      {"-0.00", "-12", 0, '-', '.', false},  // only once
      {"0.00", "12", 2, 'a', '.', false},
      {"0.00", "12", 2, ' ', '.', false},     // blanks are not typed
      {"0.00", "12", 2, '\xE8', '.', false},  // a Czech letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " \"" + c.text + "\" key " + std::to_string(c.key));
    EXPECT_EQ(NumberEditAcceptsKey(c.key, c.mask, c.text, c.caret, c.decimal), c.accepted);
  }
}

TEST(NumberEditValue, ThousandSeparatorsAreDroppedBeforeTheConversion) {
  struct Case {
    const char* text;
    char decimal, thousand;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1 234,50", ',', ' ', true, 1234.5},
      {"1\xA0"
       "234\xA0"
       "567,5",
       ',', '\xA0', true, 1234567.5},  // no-break blanks
      {"12 345.25", '.', ' ', true, 12345.25},
      {"-0,5", ',', ' ', true, -0.5},
      {"1,234.5", '.', ',', true, 1234.5},
      {"12.5", ',', ' ', false, 0},  // a point where the comma belongs
      {"abc", '.', ' ', false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 0;
    EXPECT_EQ(NumberEditTextValue(c.text, c.decimal, c.thousand, v), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
}

TEST(SpinEditValue, ClampedUnlessTheLimitsAreEqual) {
  struct Case {
    int value, min, max, stored;
  };
  const Case cases[] = {{5, 1, 10, 5},    {0, 1, 10, 1},  {11, 1, 10, 10}, {-3, -5, -1, -3},
                        {-9, -5, -1, -5}, {-7, 0, 0, -7}, {99, 4, 4, 99}};
  for (const Case& c : cases)
    EXPECT_EQ(SpinEditClamp(c.value, c.min, c.max), c.stored)
        << c.value << " in " << c.min << ".." << c.max;
}

class SkinEdits : public SkinControlTest {
 protected:
  template <class T>
  T* Make(int top) {
    auto* e = new T(form_);
    e->SetParent(form_);
    e->SetBounds(20, top, 150, 21);
    return e;
  }
  // Moves the focus to a plain edit and back.
  void Leave() {
    if (!other_) other_ = Make<TscEdit>(200);
    other_->SetFocus();
    Pump();
  }
  TscEdit* other_ = nullptr;
};

TEST_F(SkinEdits, NumberEditTypedWithCzechSeparatorsIsFormattedWhenLeft) {
  Separators cz(',', ' ');
  auto* n = Make<TscNumberEdit>(20);
  n->SetMask("#,##0.00");
  n->SetValue(0);
  EXPECT_EQ(n->GetText(), "0,00");
  n->SetFocus();
  Pump();
  EXPECT_EQ(n->SelText(), "00") << "the decimals are selected on entering";
  n->SelectAll();
  Type("12a3.4,5,x6");  // letters, the point and a second comma are refused
  EXPECT_EQ(n->GetText(), "1234,56");
  EXPECT_DOUBLE_EQ(n->Value(), 1234.56);
  Leave();
  EXPECT_EQ(n->GetText(), "1 234,56");
  EXPECT_DOUBLE_EQ(n->Value(), 1234.56);

  // A blank or a lone sign becomes zero when left.
  n->SetFocus();
  Pump();
  n->SetText("-");
  Leave();
  EXPECT_EQ(n->GetText(), "0,00");
  EXPECT_DOUBLE_EQ(n->Value(), 0);

  // A text that is no number gives the former value back and is reported.
  n->SetValue(7.5);
  EXPECT_THROW(n->SetText("7x"), EConvertError);
  EXPECT_EQ(n->GetText(), "7,50");
  EXPECT_DOUBLE_EQ(n->Value(), 7.5);
}

TEST_F(SkinEdits, NumberEditWithTheProgramsDecimalPoint) {
  Separators program('.', '\xA0');
  auto* n = Make<TscNumberEdit>(20);
  n->SetMask("#,##0.00");
  n->SetFocus();
  Pump();
  n->SelectAll();
  Type("2500,7.25");
  EXPECT_EQ(n->GetText(), "25007.25");
  Leave();
  EXPECT_EQ(n->GetText(),
            "25\xA0"
            "007.25");
  EXPECT_DOUBLE_EQ(n->Value(), 25007.25);
  double again = 0;
  ASSERT_TRUE(NumberEditTextValue(n->GetText(), '.', '\xA0', again)) << n->GetText();
  EXPECT_DOUBLE_EQ(again, 25007.25) << "the formatted text reads back as the same value";
}

TEST_F(SkinEdits, SpinEditStepsClampsAndRefuses) {
  auto* s = Make<TscSpinEdit>(20);
  s->SetMinValue(1);
  s->SetMaxValue(10);
  s->SetValue(9);
  s->SetFocus();
  Pump();
  EXPECT_EQ(s->SelText(), "9") << "the whole text is selected on entering";
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(s->Value(), 10);
  Click(s->Button()->DownButton(), {3, 3});
  EXPECT_EQ(s->Value(), 9);
  Click(s->Button()->UpButton(), {3, 3});
  Click(s->Button()->UpButton(), {3, 3});
  EXPECT_EQ(s->GetText(), "10");

  s->SelectAll();
  Type("4x\xE8-");  // letters refused key by key
  EXPECT_EQ(s->GetText(), "4-");
  EXPECT_EQ(s->Value(), 1) << "no integer reads as MinValue";
  s->SetText("25");
  Leave();
  EXPECT_EQ(s->GetText(), "10") << "a value outside the range is clamped when left";

  s->SetReadOnly(true);
  s->SetFocus();
  Pump();
  Key(VK_DOWN);
  Click(s->Button()->DownButton(), {3, 3});
  EXPECT_EQ(s->Value(), 10) << "read-only: the keys and buttons only beep";

  s->SetReadOnly(false);
  s->SetMinValue(0);
  s->SetMaxValue(0);
  s->SetValue(-40);
  EXPECT_EQ(s->Value(), -40) << "equal limits do not clamp";
}

TEST_F(SkinEdits, SpinButtonsSplitTheirHeightAndRepeatWhileHeld) {
  auto* s = Make<TscSpinEdit>(20);
  s->SetHeight(24);
  TscSpinButtons* b = s->Button();
  EXPECT_EQ(b->Height(), 20);
  EXPECT_EQ(b->UpButton()->Height(), 11);
  EXPECT_EQ(b->DownButton()->Top(), 10);
  EXPECT_EQ(b->DownButton()->Top() + b->DownButton()->Height(), 20);
  b->SetWidth(9);
  EXPECT_EQ(b->Width(), 15) << "at least 15 wide";

  s->SetMaxValue(100);
  s->SetValue(0);
  Press(b->UpButton(), {3, 3});
  const auto start = std::chrono::steady_clock::now();
  RunUntil([&] { return s->Value() >= 3; }, 3000);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  Release(b->UpButton(), {3, 3});
  EXPECT_GE(s->Value(), 3);
  // Two repeats take about 800 ms at 400 ms each (the press itself counts
  // on release).
  EXPECT_GE(elapsed, std::chrono::milliseconds(700));
}

TEST_F(SkinEdits, FlatBorderInTheLooksBorderColour) {
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    SCOPED_TRACE(UIStyleNames()[look]);
    auto* e = Make<TscEdit>(20);
    e->SetUIStyle(look);
    e->SetColor(clWhite);
    Pump();
    // The whole window: the frame lies outside the client area.
    const TBitmap screen = Screen();
    const TPoint at = e->ClientToScreen({-2, -2});
    TBitmap shot(e->Width(), e->Height(), pf24bit);
    shot.GetCanvas().CopyBitmapRect(Bounds(0, 0, e->Width(), e->Height()), screen,
                                    Bounds(at.X, at.Y, e->Width(), e->Height()), cmSrcCopy);
    const TColor border = ColorToRGB(GetBuiltinThemeColor(look, 25));
    EXPECT_EQ(e->BorderColor(), GetBuiltinThemeColor(look, 25));
    EXPECT_EQ(shot.GetPixel(0, 0), border);
    EXPECT_EQ(shot.GetPixel(e->Width() - 1, 10), border);
    EXPECT_EQ(shot.GetPixel(1, 10), ColorToRGB(clWhite))
        << "the inner frame in the control's colour";
    delete e;
  }
}

}  // namespace
