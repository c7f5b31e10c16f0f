// Clicks arriving from the X display faster than the program handles them:
// each is acted on once, and a modal dialog the first one opened takes the
// next one instead of the button under it; keys typed right after a click
// go where the click put the focus.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/button.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/form.h"
#include "platform/gui/headless_backend.h"
#include "tests/platform/gui/backend/x11_events.h"
#include "tests/platform/gui/backend/x11_pump.h"

namespace {

TEST(X11Clicks, ASecondClickQueuedBehindTheFirstGoesToTheDialogItOpened) {
  if (!TestDisplay()) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  SetScreenBackend(std::make_unique<TX11Backend>(TestDisplay()));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  {
    TApplication app(nullptr);
    app.Initialize();
    auto* form = new TForm(&app);
    form->SetBounds(60, 60, 300, 200);
    form->SetBorderStyle(bsNone);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(20, 20, 100, 30);
    int clicks = 0, depth = 0, deepest = 0, dialogClicks = 0;
    button->OnClick = [&](TObject*) {
      ++clicks;
      ++depth;
      deepest = std::max(deepest, depth);
      // A modal dialog over the button; its own click closes it.
      TForm dialog(nullptr);
      dialog.SetBounds(60, 60, 300, 200);
      dialog.SetBorderStyle(bsNone);
      auto* ok = new TButton(&dialog);
      ok->SetParent(&dialog);
      ok->SetBounds(20, 20, 100, 30);
      ok->OnClick = [&](TObject*) {
        ++dialogClicks;
        dialog.SetModalResult(mrOk);
      };
      dialog.ShowModal();
      --depth;
    };
    form->Show();
    Settle(x11);
    // Two quick clicks on the button, both at the display before the
    // program reads the first.
    const TPoint client{70, 35}, screen{60 + 70, 60 + 35};
    for (int i = 0; i < 2; ++i) {
      SendButton(x11, form->Handle(), client, screen, true);
      SendButton(x11, form->Handle(), client, screen, false);
    }
    x11.Flush();
    for (int i = 0; i < 200 && dialogClicks == 0; ++i) {
      x11.Flush();
      app.ProcessMessages();
    }
    Settle(x11);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(dialogClicks, 1);
  }
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

TEST(X11Clicks, KeysTypedRightAfterAClickGoWhereTheClickPutTheFocus) {
  if (!TestDisplay()) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  SetScreenBackend(std::make_unique<TX11Backend>(TestDisplay()));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  {
    TApplication app(nullptr);
    app.Initialize();
    auto* form = new TForm(&app);
    form->SetBounds(60, 60, 300, 200);
    form->SetBorderStyle(bsNone);
    auto* first = new TEdit(form);
    first->SetParent(form);
    first->SetBounds(20, 20, 120, 24);
    auto* second = new TEdit(form);
    second->SetParent(form);
    second->SetBounds(20, 80, 120, 24);
    form->Show();
    first->SetFocus();
    Settle(x11);
    ASSERT_TRUE(first->Focused());
    // Messages the program has queued already (as the pointer's moves
    // are), then a click on the second edit and two keys, all at the
    // display before the program reads the click.
    for (int i = 0; i < 4; ++i) PostMessage(form->Handle(), WM_NULL, 0, 0);
    const TPoint client{40, 90}, screen{60 + 40, 60 + 90};
    SendButton(x11, form->Handle(), client, screen, true);
    SendButton(x11, form->Handle(), client, screen, false);
    SendKeyPressA(x11, form->Handle());
    SendKeyPressA(x11, form->Handle());
    x11.Flush();
    for (int i = 0; i < 200 && second->GetText() != "aa"; ++i) {
      x11.Flush();
      app.ProcessMessages();
    }
    Settle(x11);
    EXPECT_TRUE(second->Focused());
    EXPECT_EQ(second->GetText(), "aa");
    EXPECT_EQ(first->GetText(), "");
  }
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

}  // namespace
