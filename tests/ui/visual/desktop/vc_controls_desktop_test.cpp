// The set's controls on a desktop with a window manager (the test X server
// with twm, MX_TEST_WM_DISPLAY): the folder-selection dialog answered while
// modal, as another program sees its window, and every control of the set
// on one form, kept as a picture in artifacts/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/paths.h"
#include "tests/platform/gui/backend/x11_events.h"
#include "tests/support/x11_test_support.h"
#include "ui/visual/vc_button.h"
#include "ui/visual/vc_dir_dlg.h"
#include "ui/visual/vc_form_fill.h"
#include "ui/visual/vc_label.h"
#include "ui/visual/vc_list_box.h"
#include "ui/visual/vc_multi_list_box.h"
#include "ui/visual/vc_scroll_box.h"

namespace {

class VcOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WmTestDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
    display_ = WmTestDisplay();
    SetScreenBackend(std::make_unique<TX11Backend>(display_));
    x11_ = &dynamic_cast<TX11Backend&>(GetScreenBackend());
    other_ = std::make_unique<TOtherClient>(display_);
    app_ = new TApplication(nullptr);
    app_->Initialize();
    app_->CreateForm(form_);
    form_->SetBounds(100, 80, 640, 420);
    form_->SetCaption("Výstup");
    form_->Font()->SetName("Tahoma");
    form_->Font()->SetHeight(-11);
    form_->FontChanged();
    // A loop nobody ends (modal forms left open) ends at this guard: past
    // its time limit it cancels every modal form every half second until
    // the test goes on (the active one alone may be none).
    guard_ = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_TIMER) {
        if (!guardFired_) ADD_FAILURE() << "the loop ran into the guard's time limit";
        guardFired_ = true;
        SetTimer(h, 1, 500);
        for (HWND top : GetTopLevelWindows())
          if (auto* f = dynamic_cast<TForm*>(FindControl(top)); f && f->Modal())
            f->SetModalResult(mrCancel);
      }
      return DefWindowProc(h, m, w, l);
    });
    SetTimer(guard_, 1, 60000);
    char tmpl[] = "/tmp/vc_desktop_XXXXXX";
    root_ = mkdtemp(tmpl);
    ASSERT_TRUE(ForceDirectories(root_ + "/archiv"));
    ASSERT_TRUE(ForceDirectories(root_ + "/ceníky"));
  }
  void TearDown() override {
    if (!app_) return;
    for (HWND h : laters_) DeallocateHWnd(h);
    DeallocateHWnd(guard_);
    delete app_;
    other_.reset();
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) DispatchMessage(msg);
    SetScreenBackend(std::make_unique<THeadlessBackend>());
    std::filesystem::remove_all(MapFilePath(root_));
  }
  void Pump() { PumpDisplay(*app_); }
  template <class P>
  bool PumpUntil(P done, int ms = 5000) {
    return PumpDisplayUntil(*app_, done, ms);
  }
  // Runs the steps one by one from the loop, each after the previous one
  // returned and the loop had `delay` ms to show what it did. A step answers
  // false while what it acts on is not there yet (a dialog still opening or
  // closing on a loaded machine); it is tried again until it is, for at most
  // ten seconds.
  void Script(std::vector<std::function<bool()>> steps, int delay = 150) {
    auto all = std::make_shared<std::vector<std::function<bool()>>>(std::move(steps));
    auto index = std::make_shared<std::size_t>(0);
    auto tries = std::make_shared<int>(0);
    HWND h = AllocateHWnd([all, index, tries, delay](HWND w, UINT m, WPARAM, LPARAM) -> LRESULT {
      if (m != WM_TIMER) return 0;
      KillTimer(w, 1);
      if (*index >= all->size()) return 0;
      if ((*all)[*index]()) {
        ++*index;
        *tries = 0;
      } else if (++*tries * 50 >= 10000) {
        TControl* a = FindControl(GetActiveWindow());
        TControl* f = FindControl(GetFocus());
        ADD_FAILURE() << "step " << *index + 1 << " found nothing to act on (active "
                      << (a ? a->Caption() : "none") << ", focus " << (f ? f->Name() : "none")
                      << ", foreground " << GetForegroundWindow() << ")";
        ++*index;
        *tries = 0;
      }
      SetTimer(w, 1, *tries ? 50 : delay);
      return 0;
    });
    laters_.push_back(h);
    SetTimer(h, 1, delay);
  }
  TForm* Active() { return dynamic_cast<TForm*>(FindControl(GetActiveWindow())); }
  template <class T>
  T* Find(const char* name) {
    return Active() ? dynamic_cast<T*>(Active()->FindComponent(name)) : nullptr;
  }
  void QueueKey(int vk) {
    InputKey(vk, true);
    InputKey(vk, false);
  }
  void QueueClick(TWinControl* c, TPoint p) {
    const TPoint s = ::ClientToScreen(c->Handle(), p);
    InputMouse(s, WM_LBUTTONDOWN);
    InputMouse(s, WM_LBUTTONUP);
  }
  bool Mapped(TForm* f) { return f && other_->Viewable(x11_->NativeWindow(f->Handle())); }

  std::string display_;
  TX11Backend* x11_ = nullptr;
  std::unique_ptr<TOtherClient> other_;
  TApplication* app_ = nullptr;
  TForm* form_ = nullptr;
  HWND guard_ = 0;
  bool guardFired_ = false;
  std::vector<HWND> laters_;
  std::string root_;
};

// The folder dialog as the output form has it (its caption, new folders,
// the explode effect over the active window) on Czech folder names: a
// picture of it on opening, with the new folder's name typed, and with
// the new folder opened, each with the window manager's frame.
TEST_F(VcOnDesktop, FolderDialogChoosesAndMakesFolders) {
  form_->Show();
  ASSERT_TRUE(PumpUntil([&] { return Mapped(form_); }));
  TVcDirDlg dlg(form_);
  dlg.AllowNewDir = true;
  dlg.InitialDir = root_;
  dlg.RelatePos = brActiveWindow;
  dlg.Effect = deExplode;
  dlg.SetCaptionTitle("Tervan05 - složka pro doklad");
  bool mapped = false, errorShown = false;
  std::string openedAt, madeAt;
  TRect placed, area;
  std::filesystem::create_directories("artifacts");
  // The dialog with the window manager's frame around it.
  auto shoot = [&](const char* file) {
    TRect r = Active()->BoundsRect();
    r = Rect(std::max(0, r.Left - 8), std::max(0, r.Top - 30), r.Right + 8, r.Bottom + 8);
    x11_->CaptureScreen(r).SaveToFile(std::string("artifacts/") + file);
  };
  auto answer = [&](const std::string& text, int vk) {
    return [&, text, vk] {
      auto* value = Find<TEdit>("Value");
      if (!value) return false;  // the input dialog is not up yet
      value->SetText(text);
      QueueKey(vk);
      return true;
    };
  };
  auto click = [&](const char* button) {
    return [&, button] {
      auto* b = Find<TVcButton>(button);
      if (!b) return false;  // the folder dialog is not the active one yet
      QueueClick(b, {10, 10});
      return true;
    };
  };
  Script({
      [&] {
        // (Mapped by the window manager maybe a moment after it exists, on
        // a loaded machine: never within the step's ten seconds fails.)
        if (!Find<TDirectoryListBox>("DirList") || !Mapped(Active())) return false;
        mapped = true;
        openedAt = Find<TDirectoryListBox>("DirList")->Directory();
        placed = Active()->BoundsRect();
        area = form_->BoundsRect();
        return true;
      },
      [&] {
        shoot("vc_folder_dialog.png");  // once it has painted
        return true;
      },
      click("NewFolderButton"),
      answer("", VK_RETURN),  // blank: nothing
      click("NewFolderButton"),
      answer("archiv", VK_RETURN),  // exists: the error
      [&] {
        for (int i = 0; Active() && i < Active()->ComponentCount(); ++i)
          if (auto* c = dynamic_cast<TControl*>(Active()->Components(i)))
            errorShown |= c->Caption() == "IO-Error!\rCould not create folder.";
        if (!errorShown) return false;
        QueueKey(VK_RETURN);
        return true;
      },
      click("NewFolderButton"),
      [&] {
        auto* value = Find<TEdit>("Value");
        if (!value) return false;
        value->SetText("nabídky");
        return true;
      },
      [&] {
        shoot("vc_folder_dialog_new.png");
        QueueKey(VK_RETURN);
        return true;
      },
      [&] {
        auto* list = Find<TDirectoryListBox>("DirList");
        if (!list || list->Directory() == root_) return false;
        madeAt = list->Directory();
        shoot("vc_folder_dialog_made.png");
        return true;
      },
      click("OKButton"),
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_TRUE(mapped);
  EXPECT_EQ(openedAt, root_);
  EXPECT_TRUE(errorShown);
  EXPECT_EQ(madeAt, root_ + "/nabídky");
  EXPECT_EQ(dlg.Path, root_ + "/nabídky");
  EXPECT_TRUE(DirectoryExists(root_ + "/nabídky"));
  EXPECT_TRUE(std::filesystem::is_directory(MapFilePath(root_) + "/nab\xC3\xAD" "dky"));
  EXPECT_FALSE(DirectoryExists(root_ + "/archiv/archiv"));
  // In the middle of the active window.
  EXPECT_NEAR((placed.Left + placed.Right) / 2, (area.Left + area.Right) / 2, 1);
  EXPECT_NEAR((placed.Top + placed.Bottom) / 2, (area.Top + area.Bottom) / 2, 1);

  // Cancel leaves Path as it was.
  Script({click("CancelButton")});
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(dlg.Path, root_ + "/nabídky");
  EXPECT_EQ(x11_->ErrorCount(), 0);
}

TEST_F(VcOnDesktop, EveryControlOnOneForm) {
  form_->SetColor(clBtnFace);
  auto* back = new TVcBack(form_);
  TVcCustomContainer images(ckImageList);
  auto* item = dynamic_cast<TVcImageListItem*>(images.Add());
  item->SetWidth(16);
  item->SetHeight(16);
  TBitmap tile(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) tile.SetPixel(x, y, (x + y) % 16 < 8 ? 0xE8E4DC : 0xDCD8D0);
  item->Add(tile, nullptr);
  back->SetImageList(&images);
  LoadComponent(back, [] {});

  auto* caption = new TVcSimpleLabel(form_);
  caption->SetParent(form_);
  caption->SetBounds(12, 10, 10, 10);
  caption->SetCaption("Adresy zákazníků");
  caption->Font()->SetHeight(-16);
  caption->Font()->SetStyle(fsBold);
  caption->FontChanged(true);
  caption->Font3D().SetStyle(tdRaised);
  auto* link = new TVcSimpleLabel(form_);
  link->SetParent(form_);
  link->SetBounds(420, 14, 10, 10);
  link->SetCaption("obchod@osiva.cz");
  link->SetJumpMode(jmInternet);

  auto* box = new TVcListBox(form_);
  box->SetParent(form_);
  box->SetBounds(12, 40, 400, 170);
  box->Header()->Sections(0)->SetText("E-mail");
  box->Header()->Sections(0)->SetWidth(150);
  box->Header()->AddSection("Firma", 170);
  box->Header()->AddSection("IČO", 70)->SetAlignment(taRightJustify);
  box->SetGridLines(glBoth);
  box->SetAlternateColors(true);
  box->SetColorByIndex(5, 0xF4ECE0);
  for (auto s : {"nakup@agro-hana.cz;Agro Haná a.s.;25301234", "info@semena-brno.cz;Semena Brno s.r.o.;46912345",
                 "sklad@zahrada.cz;Zahrada Plus;60123456", "objednavky@travniky.cz;Trávníky CZ;27654321",
                 "josef.novak@seznam.cz;Josef Novák;"})
    box->GetItems()->Add(s);
  box->SortByColumns({1, 2, 0});
  box->SetIntByIndex(1, 1);

  auto* list = new TVcExtListBox(form_);
  list->SetParent(form_);
  list->SetBounds(420, 40, 200, 120);
  list->SetHorzGridLine(true);
  list->SetBeveledFocus(true);
  for (auto s : {"Jetel luční", "Jílek vytrvalý", "Kostřava červená", "Lipnice luční", "Srha laločnatá"})
    list->Items()->Add(s);
  list->SetItemIndex(2);
  list->SetEditOptions(TVcListBoxEditOptions{lboAllowEdit, lboAllowInsert});

  auto* scroll = new TVcCustomScrollBox(form_);
  scroll->SetParent(form_);
  scroll->SetBounds(420, 170, 200, 60);
  scroll->Bevel().SetMode(bmCustom);
  scroll->Bevel().SetStyleOuter(bvRaised);
  scroll->Bevel().SetStyleInner(bvLowered);
  scroll->Bevel().SetWidthOuter(2);
  scroll->Bevel().SetBorderWidth(2);
  auto* inner = new TVcSimpleLabel(form_);
  inner->SetParent(scroll);
  inner->SetBounds(8, 8, 10, 10);
  inner->SetCaption("Rámeček kolem obsahu");

  const TVcUserButtonStyle styles[] = {ubsWin40, ubsWin31, ubsFlat, ubsExplorer, ubsOffice, ubsCombo};
  const char* names[] = {"Uložit", "Tisk", "Náhled", "Odeslat", "Export", ""};
  for (int i = 0; i < 6; ++i) {
    auto* b = new TVcButton(form_);
    b->SetParent(form_);
    b->SetBounds(12 + i * 90, 230, i == 5 ? 24 : 84, 26);
    b->SetCaption(names[i]);
    b->SetButtonStyle(styles[i]);
    if (i == 0) b->SetDefault(true);
    if (i == 2) b->Perform(CM_MOUSEENTER);  // the hot look
  }
  auto* raised = new TVcButton(form_);
  raised->SetParent(form_);
  raised->SetBounds(12, 266, 120, 30);
  raised->SetCaption("3D popis");
  raised->FontFX().SetStyle(tdSunkenShadow);
  auto* disabled = new TVcButton(form_);
  disabled->SetParent(form_);
  disabled->SetBounds(140, 266, 100, 30);
  disabled->SetCaption("Nedostupné");
  disabled->SetEnabled(false);
  // Glyph and caption placed by the layout: the glyph above the caption,
  // and beside it with the drop-down arrow after the caption.
  TBitmap glyph(16, 16);
  glyph.GetCanvas().GetBrush().SetColor(clFuchsia);
  glyph.GetCanvas().FillRect(TRect{0, 0, 16, 16});
  glyph.GetCanvas().GetBrush().SetColor(0x208020);
  glyph.GetCanvas().FillRect(TRect{2, 2, 14, 14});
  auto* above = new TVcButton(form_);
  above->SetParent(form_);
  above->SetBounds(250, 258, 90, 44);
  above->SetCaption("Osivo");
  above->SetGlyph(glyph);
  above->ButtonLayout().AlignText2Glyph = taBottom;
  auto* dropDown = new TVcButton(form_);
  dropDown->SetParent(form_);
  dropDown->SetBounds(350, 266, 110, 30);
  dropDown->SetCaption("Směsi");
  dropDown->SetGlyph(glyph);
  dropDown->ButtonLayout().SetArrow(true);
  // The list box scrolls sideways to its longest item.
  list->SetLargeTextOptions(lbltHorzScrollBar);
  list->Items()->Add("Bojínek luční, směs pro sušší a výslunná stanoviště");

  form_->Show();
  ASSERT_TRUE(PumpUntil([&] { return Mapped(form_); }));
  list->SetFocus();
  list->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 12));
  PumpUntil([] { return false; }, 400);
  std::filesystem::create_directories("artifacts");
  const TRect area = form_->BoundsRect();
  TBitmap shot = x11_->CaptureScreen(Bounds(area.Left - 8, area.Top - 30, area.Width() + 16, area.Height() + 38));
  shot.SaveToFile("artifacts/vc_controls_form.png");
  // The tiled background shows between the controls, and the chosen line of
  // the list box is highlighted.
  const TPoint o = form_->ClientToScreen({0, 0});
  TBitmap client = x11_->CaptureScreen(Bounds(o.X, o.Y, form_->ClientWidth(), form_->ClientHeight()));
  EXPECT_EQ(client.GetPixel(5, 299), 0xE8E4DC);
  EXPECT_EQ(client.GetPixel(3, 300), 0xDCD8D0);
  const TRect line = box->List()->ItemRect(1);
  const TPoint lp = box->List()->ClientToScreen({line.Left + 140, line.Top + 2});
  EXPECT_EQ(x11_->CaptureScreen(Bounds(lp.X, lp.Y, 1, 1)).GetPixel(0, 0), ColorToRGB(clHighlight));
  // The glyph is all in the upper half of its button, centred, and drawn
  // without its transparent colour; beside the caption it sits on the left.
  auto glyphPixels = [&](TControl* b, TRect part) {
    int n = 0, left = 1 << 30, right = -1;
    for (int y = part.Top; y < part.Bottom; ++y)
      for (int x = part.Left; x < part.Right; ++x)
        if (client.GetPixel(b->Left() + x, b->Top() + y) == 0x208020) {
          ++n;
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return std::tuple<int, int, int>(n, left, right);
  };
  const auto [upper, upperLeft, upperRight] = glyphPixels(above, TRect{0, 0, 90, 22});
  EXPECT_EQ(upper, 144);
  // Centred across the button, within the halves the layout rounds away.
  EXPECT_NEAR(upperLeft + upperRight, 89 - 1, 2);
  EXPECT_EQ(std::get<0>(glyphPixels(above, TRect{0, 22, 90, 44})), 0);
  for (int y = 0; y < 44; ++y)
    for (int x = 0; x < 90; ++x)
      ASSERT_NE(client.GetPixel(above->Left() + x, above->Top() + y), 0xFF00FF);
  const auto [beside, besideLeft, besideRight] = glyphPixels(dropDown, TRect{0, 0, 110, 30});
  EXPECT_EQ(beside, 144);
  EXPECT_LT(besideRight, 55);
  EXPECT_GT(besideLeft, 3);
  EXPECT_EQ(list->HorzPosition(), 12);
  EXPECT_EQ(x11_->ErrorCount(), 0);
}

}  // namespace
