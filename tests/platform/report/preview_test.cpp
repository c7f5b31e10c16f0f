// The preview control, the engine's preview window and the nested loop of
// a report's Preview call, on the headless screen.

#include "platform/report/preview.h"

#include <gtest/gtest.h>

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/form.h"
#include "platform/gui/headless_backend.h"
#include "platform/report/preview_form.h"
#include "tests/platform/report/report_fixtures.h"

namespace {

constexpr TColor kPreviewGrey = 15131875;

// An application object per test; a timer ends loops that would wait for
// ever (a failure guard).
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = new TApplication(nullptr);
    app_->Initialize();
    guard_ = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_TIMER && !expired_) {
        expired_ = true;
        app_->Terminate();
      }
      return DefWindowProc(h, m, w, l);
    });
    SetTimer(guard_, 1, 10000);
  }
  void TearDown() override {
    DeallocateHWnd(guard_);
    delete app_;
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) DispatchMessage(msg);
  }
  TBitmap Screen() {
    app_->ProcessMessages();
    FlushWindows();
    return dynamic_cast<THeadlessBackend&>(GetScreenBackend()).Capture();
  }

  TApplication* app_ = nullptr;
  HWND guard_ = 0;
  bool expired_ = false;
};

TEST_F(PreviewTest, ControlShowsPagesAndKeepsNumbersInRange) {
  auto f = MakePriceList(150);
  f->report->Prepare();
  std::unique_ptr<TForm> form(CreateForm<TForm>(nullptr));
  form->SetBounds(0, 0, 700, 500);
  auto* preview = new TRpPreview(form.get());
  preview->SetParent(form.get());
  preview->SetAlign(alClient);
  int available = 0;
  preview->OnPageAvailable = [&](TObject*) { ++available; };

  preview->SetPrinter(f->report->Printer());
  EXPECT_EQ(available, 1);
  EXPECT_EQ(preview->PageCount(), 3);
  EXPECT_EQ(preview->PageNumber(), 1);
  struct Step {
    int set, expected;
  };
  for (const Step s : {Step{2, 2}, Step{0, 2}, Step{4, 2}, Step{-1, 2}, Step{3, 3}, Step{1, 1}}) {
    preview->SetPageNumber(s.set);
    EXPECT_EQ(preview->PageNumber(), s.expected) << s.set;
  }
  for (const Step s : {Step{50, 50}, Step{10, 30}, Step{300, 300}, Step{301, 300}, Step{90, 90}}) {
    preview->SetZoom(s.set);
    EXPECT_EQ(preview->Zoom(), s.expected) << s.set;
  }
  // At 100 % the page is 794 pixels wide; the first grey line of page 1
  // is 34.6 mm (131 pixels) below the page's top.
  preview->SetZoom(100);
  form->Show();
  TBitmap shot = Screen();
  shot.SaveToFile(ArtifactPath("preview_control.png"));
  const TPoint client = form->ClientOrigin();
  const int pageTop = client.Y + 10;
  EXPECT_EQ(shot.GetPixel(client.X + 5, client.Y + 5), ColorToRGB(clAppWorkSpace));
  EXPECT_EQ(shot.GetPixel(client.X + 10 + 40, pageTop + 5), clWhite) << "the page";
  EXPECT_EQ(shot.GetPixel(client.X + 10 + 40, pageTop + 132), kPreviewGrey) << "line 1";
  // Scrolling moves the page up.
  preview->ScrollBy(0, 100);
  shot = Screen();
  EXPECT_EQ(shot.GetPixel(client.X + 10 + 40, pageTop + 32), kPreviewGrey);
  // A new run (printing runs the report again) shows page 1 anew.
  preview->SetPageNumber(3);
  f->report->Prepare();
  EXPECT_EQ(available, 2);
  EXPECT_EQ(preview->PageNumber(), 1);
  // Detaching empties the control.
  preview->SetPrinter(nullptr);
  EXPECT_EQ(preview->PageCount(), 0);
  EXPECT_EQ(f->report->Printer()->PreviewCount(), 0);
}

TEST_F(PreviewTest, PreviewReturnsWhenAnotherHandlerDetachesThePrinter) {
  auto f = MakePriceList(20);
  std::unique_ptr<TForm> form(CreateForm<TForm>(nullptr));
  auto* preview = new TRpPreview(form.get());
  preview->SetParent(form.get());
  int pagesSeen = 0;
  // As the output form does: the report's preview event attaches the
  // printer object to the form's control; closing the form detaches it.
  f->report->OnPreview = [&](TObject*) {
    preview->SetPrinter(f->report->Printer());
    form->Show();
    form->OnClose = [&](TObject*, TCloseAction&) { preview->SetPrinter(nullptr); };
    PostThreadCall(GetCurrentThreadId(), [&] {
      pagesSeen = preview->PageCount();
      form->Close();
    });
  };
  f->report->Preview();
  EXPECT_FALSE(expired_) << "the preview call returned by itself";
  EXPECT_EQ(pagesSeen, 1);
  EXPECT_EQ(f->report->Printer()->PreviewCount(), 0);
  // A preview event that attaches nothing does not wait.
  f->report->OnPreview = [](TObject*) {};
  f->report->Preview();
  EXPECT_FALSE(expired_);
}

TEST_F(PreviewTest, EnginesOwnWindowTurnsPagesAndEndsWhenClosed) {
  auto f = MakePriceList(150);
  std::vector<std::string> texts;
  TRpPreviewForm* seen = nullptr;
  PostThreadCall(GetCurrentThreadId(), [&] {
    for (int i = 0; i < f->report->ComponentCount(); ++i)
      if (auto* form = dynamic_cast<TRpPreviewForm*>(f->report->Components(i))) seen = form;
    if (!seen) return;
    texts.push_back(seen->PageText());
    seen->Perform(CM_CHILDKEY, VK_NEXT);  // Page Down, seen by the window first
    texts.push_back(seen->PageText());
    seen->LastPage();
    texts.push_back(seen->PageText());
    seen->NextPage();
    texts.push_back(seen->PageText());
    seen->ZoomOut();
    Screen().SaveToFile(ArtifactPath("preview_window.png"));
    seen->Close();
  });
  f->report->Preview();
  EXPECT_FALSE(expired_) << "closing the window ends the preview call";
  ASSERT_NE(seen, nullptr);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "Strana 1 z 3");
  EXPECT_EQ(texts[1], "Strana 2 z 3");
  EXPECT_EQ(texts[2], "Strana 3 z 3");
  EXPECT_EQ(texts[3], "Strana 3 z 3") << "no page after the last";
  // The window frees itself once its messages are handled.
  app_->ProcessMessages();
  int windows = 0;
  for (int i = 0; i < f->report->ComponentCount(); ++i)
    windows += dynamic_cast<TRpPreviewForm*>(f->report->Components(i)) != nullptr;
  EXPECT_EQ(windows, 0);
}

}  // namespace
