// The window and component helpers of the skinned controls.

#include "ui/skin/control_helpers.h"

#include <gtest/gtest.h>

#include "platform/gui/application.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/form.h"
#include "tests/ui/skin/skin_probe.h"
#include "ui/skin/user_library.h"

namespace {

TColor PatternAt(int x, int y) { return RGB(x * 5, y * 7, 99); }

// A parent that paints a pattern of its own client coordinates.
class TPatternPanel : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void Paint() override {
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) Canvas()->SetPixels(x, y, PatternAt(x, y));
  }
};

}  // namespace

TEST(ControlHelpers, IsInRectCountsAllFourEdges) {
  const TRect r{10, 20, 30, 40};
  struct Case {
    int x, y;
    bool in;
  };
  for (const Case& c : {Case{10, 20, true},
                        {30, 40, true},
                        {30, 20, true},
                        {20, 30, true},
                        {9, 30, false},
                        {31, 30, false},
                        {20, 19, false},
                        {20, 41, false}}) {
    EXPECT_EQ(IsInRect(c.x, c.y, r), c.in) << c.x << "," << c.y;
    EXPECT_EQ(IsPointInRect({c.x, c.y}, r), c.in);
  }
}

// The shortened caption must fit the room it was cut for, and no longer
// prefix may fit with "..." (the longest, not the shortest, prefix).
TEST(ControlHelpers, EllipsizeTextGivesTheLongestPrefixThatFits) {
  TBitmap b(10, 10);
  TCanvas& c = b.GetCanvas();
  c.GetFont().SetName("Tahoma");
  c.GetFont().SetStyle(fsBold);
  const std::string text = "Cenová nabídka pro zákazníka Osiva";
  const int full = c.TextWidth(text), dots = c.TextWidth("...");
  for (int width = -1; width <= full + 2; ++width) {
    SCOPED_TRACE(width);
    const std::string got = EllipsizeText(c, text, width);
    if (width >= full) {
      EXPECT_EQ(got, text);
      continue;
    }
    ASSERT_GE(got.size(), 3u);
    ASSERT_EQ(got.substr(got.size() - 3), "...");
    const std::size_t n = got.size() - 3;
    EXPECT_EQ(got.substr(0, n), text.substr(0, n));
    if (width >= dots) {
      EXPECT_LE(c.TextWidth(got), width);
    }
    EXPECT_GT(c.TextWidth(text.substr(0, n + 1) + "..."), width);
  }
  EXPECT_EQ(EllipsizeText(c, "", 0), "");
}

TEST(ControlHelpers, ParentBackgroundShowsWhatTheParentPaintsUnderTheControl) {
  TPatternPanel parent(nullptr);
  parent.SetBounds(0, 0, 40, 30);
  auto* child = new TCustomControl(&parent);
  child->SetParent(&parent);
  child->SetBounds(7, 5, 20, 10);
  TBitmap b(20, 10, pf24bit);
  DrawParentBackground(b.GetCanvas(), child);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(b.GetPixel(x, y), PatternAt(x + 7, y + 5));
  // The canvas's origin and clipping come back; parts outside the parent's
  // client area stay as they were.
  EXPECT_EQ(b.GetCanvas().GetViewportOrg(), (TPoint{0, 0}));
  EXPECT_FALSE(b.GetCanvas().GetClipRgn().has_value());
  child->SetBounds(30, 25, 20, 10);
  TBitmap edge(20, 10, pf24bit);
  DrawParentBackground(edge.GetCanvas(), child);
  EXPECT_EQ(edge.GetPixel(9, 4), PatternAt(39, 29));
  EXPECT_EQ(edge.GetPixel(10, 4), clWhite);
  EXPECT_EQ(edge.GetPixel(9, 5), clWhite);

  TCustomControl orphan(nullptr);
  TBitmap untouched(4, 4, pf24bit);
  DrawParentBackground(untouched.GetCanvas(), &orphan);
  EXPECT_EQ(untouched.GetPixel(1, 1), clWhite);
}

TEST(ControlHelpers, ControlBorderFramesTheWholeWindow) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 80);
  auto* control = new TCustomControl(&form);
  control->SetParent(&form);
  control->SetBounds(10, 10, 30, 20);
  form.Show();
  DrawControlBorder(control, 0x0000FF, 0x00FF00, true);
  const TBitmap* surface = GetWindowSurface(form.Handle());
  ASSERT_NE(surface, nullptr);
  const TRect w = GetWindowRect(control->Handle());
  const TRect f = GetWindowRect(form.Handle());
  const int x0 = w.Left - f.Left, y0 = w.Top - f.Top;
  EXPECT_EQ(surface->GetPixel(x0, y0), 0x0000FF);
  EXPECT_EQ(surface->GetPixel(x0 + 29, y0 + 19), 0x0000FF);
  EXPECT_EQ(surface->GetPixel(x0 + 1, y0 + 1), 0x00FF00);
  EXPECT_EQ(surface->GetPixel(x0 + 28, y0 + 10), 0x00FF00);
  EXPECT_NE(surface->GetPixel(x0 + 2, y0 + 2), 0x00FF00);
  DrawControlBorder(control, 0xFF0000, 0x00FF00, false);
  EXPECT_EQ(surface->GetPixel(x0, y0), 0xFF0000);
  EXPECT_EQ(surface->GetPixel(x0 + 1, y0 + 1), 0x00FF00);  // inner frame left alone
}

TEST(ControlHelpers, SpreadUIStyleSetsTheThemeThenTheLookOnSkinnedChildren) {
  TForm form(nullptr);
  auto* container = new TCustomPanel(&form);
  container->SetParent(&form);
  auto* theme = new TscFileTheme(&form);
  theme->SetName("theme");
  auto* first = new TscProbeControl(&form);
  first->SetName("first");
  first->SetParent(container);
  auto* plain = new TCustomPanel(&form);
  plain->SetParent(container);
  auto* second = new TscProbeControl(&form);
  second->SetName("second");
  second->SetParent(container);
  auto* elsewhere = new TscProbeControl(&form);  // owned, but not a child
  elsewhere->SetName("elsewhere");
  elsewhere->SetParent(&form);
  EXPECT_TRUE(HasProperty(first, "UIStyle"));
  EXPECT_TRUE(HasProperty(first, "filetheme"));
  EXPECT_FALSE(HasProperty(plain, "UIStyle"));
  EXPECT_FALSE(HasProperty(nullptr, "UIStyle"));

  TscProbeControl::Log().clear();
  SpreadUIStyle(container, Protein, theme);
  EXPECT_EQ(TscProbeControl::Log(),
            (std::vector<std::string>{"first.FileTheme=theme", "first.UIStyle=Protein",
                                      "second.FileTheme=theme", "second.UIStyle=Protein"}));
  SpreadUIStyle(nullptr, Protein, theme);
}

TEST(ControlHelpers, IsFormActiveFollowsTheApplication) {
  // Without an application: the form's own flag.
  TForm alone(nullptr);
  EXPECT_FALSE(IsFormActive(&alone));
  EXPECT_FALSE(IsFormActive(nullptr));

  TApplication app;
  TForm* main = nullptr;
  app.CreateForm(main);
  TForm* other = CreateForm<TForm>(&app);
  main->Show();
  other->Show();
  SetActiveWindow(other->Handle());
  EXPECT_TRUE(IsFormActive(nullptr));  // no form: counts as active
  EXPECT_TRUE(IsFormActive(main));     // the main form counts as active
  EXPECT_TRUE(IsFormActive(other));
  SetActiveWindow(main->Handle());
  EXPECT_FALSE(IsFormActive(other));
  // While another program is active nothing of this one is. (The window
  // system has no multiple-document forms, whose parent would stay active.)
  SetActiveWindow(0);
  EXPECT_FALSE(IsFormActive(main));
  EXPECT_FALSE(IsFormActive(other));
}

TEST(ControlHelpers, PCharToString) {
  EXPECT_EQ(PCharToString(nullptr), "");
  EXPECT_EQ(PCharToString(""), "");
  const char buffer[] = {'a', 'b', '\0', 'c'};
  EXPECT_EQ(PCharToString(buffer), "ab");
}

// Once one entry point could not be bound, neither function calls anything
// any more, even the one the library has.
TEST(UserLibrary, OneFailedBindingStopsBothFunctions) {
  {
    TUserLibraryBinding binding(MX_FAKE_USER_LIBRARY);
    COMBOBOXINFO info;
    EXPECT_EQ(binding.GetComboBoxInfo(42, &info), 7);
    EXPECT_EQ(info.hwndCombo, 42u);
    SCROLLBARINFO bar;
    EXPECT_EQ(binding.GetScrollBarInfo(42, OBJID_VSCROLL, &bar), 0);
    info.hwndCombo = 0;
    EXPECT_EQ(binding.GetComboBoxInfo(42, &info), 0);
    EXPECT_EQ(info.hwndCombo, 0u);
  }
  {
    TUserLibraryBinding binding(MX_FAKE_USER_LIBRARY);
    SCROLLBARINFO bar;
    EXPECT_EQ(binding.GetScrollBarInfo(1, OBJID_HSCROLL, &bar), 0);
    COMBOBOXINFO info;
    EXPECT_EQ(binding.GetComboBoxInfo(1, &info), 0);
  }
}

// The platform's own user-interface library answers through the run-time
// binding with what the window system knows of the window.
TEST(UserLibrary, ThePlatformsLibraryAnswersForItsWindows) {
  HWND wnd =
      CreateWindowEx(0, "TTest", "", WS_VSCROLL, 0, 0, 200, 100, 0, MakeWndProc(DefWindowProc));
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 45;
  SetScrollInfo(wnd, SB_VERT, si, false);

  SCROLLBARINFO expected, bound;
  ASSERT_TRUE(GetScrollBarInfo(wnd, OBJID_VSCROLL, expected));
  EXPECT_NE(CallGetScrollBarInfo(wnd, OBJID_VSCROLL, &bound), 0);
  EXPECT_EQ(bound.rcScrollBar, expected.rcScrollBar);
  EXPECT_EQ(bound.xyThumbTop, expected.xyThumbTop);
  EXPECT_GT(bound.xyThumbTop, bound.dxyLineButton);
  EXPECT_EQ(CallGetScrollBarInfo(wnd, OBJID_CLIENT, &bound), 0);

  COMBOBOXINFO info;
  EXPECT_EQ(CallGetComboBoxInfo(wnd, &info), 0);  // not a combo box
  DestroyWindow(wnd);
}
