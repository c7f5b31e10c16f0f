// The busy window: shown on top for a block of work with its text and its
// band running, the text of an inner block, and hidden again when the work
// raises.

#include "app/busy_window.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/gui/application.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/window_system.h"
#include "tests/export/external_tools.h"
#include "platform/gui/label.h"
#include "util/waiting_gradient.h"

namespace {

class BusyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = new TApplication(nullptr);
    app_->Initialize();
    app_->CreateForm(main_);
    app_->CreateForm(pracuji);
    main_->Show();
    app_->ProcessMessages();
  }
  void TearDown() override {
    delete app_;
    pracuji = nullptr;
  }
  bool Busy() const { return pracuji->Visible() && pracuji->WaitingGradient1->Active(); }

  TApplication* app_ = nullptr;
  TForm* main_ = nullptr;
};

}  // namespace

TEST_F(BusyWindowTest, ShownForTheBlockInnerTextAndHiddenWhenTheWorkRaises) {
  EXPECT_FALSE(pracuji->Visible());
  EXPECT_FALSE(pracuji->WaitingGradient1->Active()) << "no thread runs while hidden";
  EXPECT_EQ(pracuji->ClientWidth(), 229);
  EXPECT_EQ(pracuji->WaitingGradient1->Width(), 191);
  {
    TBusyWindow outer("Načítám ceny zákazníka...");
    EXPECT_TRUE(Busy());
    EXPECT_EQ(pracuji->Label1->Caption(), "Načítám ceny zákazníka...");
    EXPECT_EQ(pracuji->WaitingGradient1->StartColor(), static_cast<TColor>(12632256));
    EXPECT_EQ(pracuji->WaitingGradient1->EndColor(), clBlack);
    // The band moves while the loop runs, and is seen on the screen inside
    // the window, over the main form.
    const auto steps = pracuji->WaitingGradient1->DrawThread().Steps();
    for (int i = 0; i < 500 && pracuji->WaitingGradient1->DrawThread().Steps() < steps + 30; ++i)
      app_->HandleMessage();
    ASSERT_GE(pracuji->WaitingGradient1->DrawThread().Steps(), steps + 30);
    FlushWindows();
    TBitmap screen = dynamic_cast<THeadlessBackend&>(GetScreenBackend()).Capture();
    screen.SaveToFile(ArtifactDir() + "busy_window.png");
    const TPoint origin = pracuji->ClientToScreen({0, 0});
    const int bandX = pracuji->WaitingGradient1->Left() + pracuji->WaitingGradient1->Position();
    EXPECT_EQ(screen.GetPixel(origin.X + bandX + 1, origin.Y + 47),
              pracuji->WaitingGradient1->Band().GetPixel(1, 5))
        << "the band's leading strip where the band is";
    {
      TBusyWindow inner("Ukládám ceny...");
      EXPECT_TRUE(Busy()) << "the band runs on";
      EXPECT_EQ(pracuji->Label1->Caption(), "Ukládám ceny...");
    }
    EXPECT_TRUE(Busy());
    EXPECT_EQ(pracuji->Label1->Caption(), "Načítám ceny zákazníka...");
  }
  EXPECT_FALSE(pracuji->Visible());
  EXPECT_FALSE(pracuji->WaitingGradient1->Active());

  // Work that raises: the window goes all the same.
  EXPECT_THROW(
      {
        TBusyWindow busy("Ukládám ceny...");
        ASSERT_TRUE(Busy());
        throw std::runtime_error("server gone");
      },
      std::runtime_error);
  EXPECT_FALSE(pracuji->Visible());
  EXPECT_FALSE(pracuji->WaitingGradient1->Active());

  // The program ends while the window shows: the drawing thread is joined.
  TBusyWindow left("Načítám ceny zákazníka...");
  ASSERT_TRUE(Busy());
  delete app_;
  app_ = nullptr;
  pracuji = nullptr;
}
