// The container component, the base dialog and the folder dialog answered
// while modal, and the form fill, tiled background and form styler on a
// shown form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/input_query.h"
#include "platform/gui/label.h"
#include "platform/rtl/paths.h"
#include "tests/platform/gui/control_fixture.h"
#include "tests/ui/visual/picture_reference.h"
#include "ui/visual/vc_application.h"
#include "ui/visual/vc_button.h"
#include "ui/visual/vc_dialog.h"
#include "ui/visual/vc_dir_dlg.h"
#include "ui/visual/vc_form_fill.h"

namespace {

// Runs modal dialogs and form components against a headless screen and checks what they return,
// draw and leave behind. A test hands its steps to Script and then calls Execute or InputQuery;
// the steps run while that call is modal, look controls up by name and press keys on them. The
// base fixture makes a temporary folder with two sub-folders for the folder dialog to walk
// through. A derived fixture installs a screen that compares the form's pixels at each flush. The
// form fill, background and styler tests use the plain control fixture and read back screen pixels
// or the window text.
class VcDialog : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("vc_dirdlg_" + std::to_string(getpid()));
    // A folder left by an earlier process with the same id would make the "new" names exist
    // already. remove_all does not fail when nothing is there.
    std::filesystem::remove_all(dir_);
    root_ = dir_.string();
    // The key steps count on archiv being the first sub-folder in the list, so a new folder that
    // sorts before it would break them.
    ASSERT_TRUE(ForceDirectories(root_ + "/archiv"));
    ASSERT_TRUE(ForceDirectories(root_ + "/ceníky"));
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ControlTest::TearDown();
  }
  void Write(const std::string& text) {
    for (char c : text) {
      InputKey(0xE5, true, c);
      InputKey(0xE5, false);
    }
  }
  std::filesystem::path dir_;
  std::string root_;
};

TEST_F(VcDialog, ContainerIgnoresNegativeAndUnchangedIndexes) {
  // Counts the notifications, so a test can tell a stored value from an announced one.
  struct TCounting : TVcContainerComponent {
    using TVcContainerComponent::TVcContainerComponent;
    int changes = 0;
    void ImageListChanged(TObject*) override { ++changes; }
  } c(nullptr);
  c.SetIndex(0, 3);  // no image list: stored, nobody told
  EXPECT_EQ(c.ImageIndex(), 3);
  EXPECT_EQ(c.changes, 0);
  auto* images = new TVcCustomContainer(ckImageList, form_);
  c.SetImageList(images);
  EXPECT_EQ(c.changes, 1);
  // Neither call may notify: -1 is refused and 3 is the value already held. Had -1 been stored,
  // going back to 3 would be a change and the count would rise to 2.
  c.SetIndex(0, -1);
  c.SetIndex(0, 3);
  EXPECT_EQ(c.changes, 1);
  // The first argument picks the index: 0 sets ImageIndex, 1 sets ListIndex.
  c.SetIndex(1, 2);
  EXPECT_EQ(c.ListIndex(), 2);
  EXPECT_EQ(c.changes, 2);
  images->NotifyChange();  // the list's own change reaches it
  EXPECT_EQ(c.changes, 3);
  // The container lives on the stack and outlasts the list, so it has to drop its pointer when the
  // list is destroyed first.
  delete images;
  EXPECT_EQ(c.ImageList(), nullptr);
}

TEST_F(VcDialog, FolderDialogOpensAtInitialDirAndReturnsTheFolderShown) {
  TVcDirDlg dlg(nullptr);
  dlg.InitialDir = root_;
  // A path different from InitialDir shows two things: InitialDir decides where the dialog opens,
  // and a cancelled run does not write Path.
  dlg.Path = "/nikde";
  // Hints go to the buttons by position: the first to OK, the second to the custom button, the
  // third to Cancel.
  dlg.Hints()->Add("Potvrdit");
  dlg.Hints()->Add("Navíc");
  dlg.Hints()->Add("Zpět");
  std::string caption, opened;
  // Both flags start at the opposite of what is expected, so the checks fail if OnCustomize is
  // never called.
  bool extraShown = true, stylerOn = true;
  std::vector<std::string> hints;
  dlg.OnCustomClick = [](TObject*) {};
  // The form can be inspected only while the dialog runs, so the handler copies what it sees into
  // locals that are checked after Execute. DirList() is null again by then.
  dlg.OnCustomize = [&](TObject* sender) {
    auto* form = dynamic_cast<TForm*>(sender);
    caption = form->Caption();
    opened = dlg.DirList()->Directory();
    extraShown = dynamic_cast<TControl*>(form->FindComponent("CustomButton"))->Visible();
    for (const char* n : {"OKButton", "CustomButton", "CancelButton", "DirList", "DriveBox"})
      hints.push_back(dynamic_cast<TControl*>(form->FindComponent(n))->Hint());
    // The styler is looked up by type among the form's components, not by name as the controls
    // are.
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (auto* s = dynamic_cast<TVcFormStyler*>(form->Components(i))) stylerOn = s->Enabled();
    EXPECT_EQ(form->ClientWidth(), 395);
    auto* drive = dynamic_cast<TControl*>(form->FindComponent("DriveBox"));
    // The height is checked against the drive box's real bottom edge plus 6, so the test does not
    // depend on how tall the box turns out.
    EXPECT_EQ(form->ClientHeight(), drive->Top() + drive->Height() + 6);
  };
  Script({[&] {
    auto* list = Find<TDirectoryListBox>("DirList");
    ASSERT_NE(list, nullptr);
    // Without the focus on the list, the Down and Return keys would go to another control.
    list->SetFocus();
    Key(VK_DOWN);    // the first sub-folder: archiv
    Key(VK_RETURN);  // opened
    // By now the list has moved into archiv, so an unchanged Path proves that Cancel discards the
    // navigation as well.
    Key(VK_ESCAPE);  // Cancel
  }});
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(dlg.Path, "/nikde");  // Cancel leaves it
  EXPECT_EQ(caption, "Select Path...");
  EXPECT_EQ(opened, root_);
  EXPECT_FALSE(extraShown);  // no CustomButton text: hidden despite OnCustomClick
  EXPECT_FALSE(stylerOn);    // CaptionFill off
  EXPECT_EQ(hints, (std::vector<std::string>{"Potvrdit", "Navíc", "Zpět", "", ""}));
  EXPECT_EQ(dlg.DirList(), nullptr);

  // The second run uses the same dialog object. OnCustomClick and OnCustomize are still set, so
  // the size checks in the handler run again.
  dlg.SetCaptionTitle("Složka pro export");
  dlg.CustomButton = "&Domů";
  dlg.CharCase = ccUpperCase;
  Script({[&] {
    EXPECT_TRUE(Find<TVcButton>("CustomButton")->Visible());
    EXPECT_EQ(Active()->Caption(), "Složka pro export");
    auto* list = Find<TDirectoryListBox>("DirList");
    list->SetFocus();
    Key(VK_DOWN);
    Key(VK_RETURN);
    Find<TVcButton>("OKButton")->Click();
  }});
  ASSERT_TRUE(dlg.Execute());
  // The whole returned path is upper-cased, including the temporary folder in front, so the
  // expected text is converted from the first character on. The cast to unsigned char is needed
  // because toupper is undefined for negative char values.
  std::string upper = root_ + "/archiv";
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(dlg.Path, upper);
}

TEST_F(VcDialog, NewFolderThroughTheInputDialog) {
  TVcDirDlg dlg(nullptr);
  dlg.AllowNewDir = true;
  dlg.Path = root_;  // the start folder when InitialDir is empty
  std::vector<std::string> prompts;
  // Builds one script step that fills in the input dialog and confirms or cancels it. The text and
  // flag are captured by value because the parameters are gone by the time the step runs; the list
  // of prompts is captured by reference so the test can read it later.
  auto answer = [&](const std::string& text, bool ok) {
    return [&, text, ok] {
      auto* value = Find<TEdit>("Value");
      ASSERT_NE(value, nullptr) << "no input dialog";
      // Recording the caption also counts the input dialogs, which shows later that each press of
      // the button opened one.
      prompts.push_back(Active()->Caption());
      value->SetText(text);
      QueueKey(ok ? VK_RETURN : VK_ESCAPE);
    };
  };
  // Queued input only: the steps must return before a modal form opens.
  auto pressNew = [&] { QueueClick(Find<TVcButton>("NewFolderButton"), {5, 5}); };
  bool errorShown = false;
  // Steps alternate between two modal levels: pressNew acts on the folder dialog, the answer on
  // the input dialog above it. The existing name opens a third form, the message, which needs its
  // own step before the folder dialog can be used again.
  Script({
      pressNew, answer("   ", true),                      // blank: nothing
      pressNew, answer("nová", false),                    // cancelled: nothing
      pressNew, answer("archiv", true),                   // exists: the error message
      [&] {
        // The message text is searched for among the captions of all controls on the active form,
        // since the test does not know the label's name. The result is gathered with |=, so a
        // later control cannot clear a match.
        for (int i = 0; Active() && i < Active()->ComponentCount(); ++i)
          if (auto* c = dynamic_cast<TControl*>(Active()->Components(i)))
            errorShown |= c->Caption() == "IO-Error!\rCould not create folder.";
        QueueKey(VK_RETURN);  // its OK
      },
      pressNew, answer("nová", true),  // made and opened
      [&] { Find<TVcButton>("OKButton")->Click(); },
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_TRUE(errorShown);
  // Four prompts for four presses: blank, cancelled, existing and new.
  EXPECT_EQ(prompts, std::vector<std::string>(4, "New Folder"));
  EXPECT_TRUE(DirectoryExists(root_ + "/nová"));
  // The blank answer was three spaces, so a folder of that name would mean the text was not
  // checked before use.
  EXPECT_FALSE(DirectoryExists(root_ + "/   "));
  EXPECT_EQ(dlg.Path, root_ + "/nová");

  // OnFolderError takes the message's place.
  int errors = 0;
  dlg.OnFolderError = [&](TObject*) { ++errors; };
  dlg.Path = root_;
  // Both names fail: ceníky exists, and a/b lies in a folder that does not. No step closes a
  // message here, because the handler replaces it.
  Script({pressNew, answer("ceníky", true), pressNew, answer("a/b", true),
          [&] { QueueKey(VK_ESCAPE); }});
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(errors, 2);
  // Four prompts from the first run and two from this one.
  EXPECT_EQ(prompts.size(), 6u);
  // The failed a/b must not leave its parent folder behind.
  EXPECT_FALSE(DirectoryExists(root_ + "/a"));
}

TEST_F(VcDialog, InputQueryKeepsTheValueUnlessConfirmed) {
  std::string value = "původní";
  Script({[&] {
    // The edit starts with the caller's value, so Escape here abandons a filled edit, not a blank
    // one.
    EXPECT_EQ(Find<TEdit>("Value")->GetText(), "původní");
    Key(VK_ESCAPE);
  }});
  EXPECT_FALSE(InputQuery("Název", "Zadejte název:", value));
  EXPECT_EQ(value, "původní");
  Script({[&] {
    Find<TEdit>("Value")->SetText("nový");
    Key(VK_RETURN);
  }});
  EXPECT_TRUE(InputQuery("Název", "Zadejte název:", value));
  EXPECT_EQ(value, "nový");
}

TEST_F(VcDialog, DialogIsPlacedInItsReferenceArea) {
  // The area is read before the dialog opens, while the main form is still the one being measured
  // against.
  const TRect main = PositionArea(brMainForm);
  EXPECT_EQ(main, form_->BoundsRect());
  TVcDirDlg dlg(nullptr);
  dlg.InitialDir = root_;
  dlg.RelatePos = brMainForm;
  dlg.Position = bpTopLeft;
  TPoint at{-1, -1};
  // The position is read in OnCustomize, so the dialog must already have been placed when the
  // handler is called.
  dlg.OnCustomize = [&](TObject* f) { at = dynamic_cast<TForm*>(f)->BoundsRect().TopLeft(); };
  Script({[&] { Key(VK_ESCAPE); }});
  dlg.Execute();
  EXPECT_EQ(at, main.TopLeft());
}

// A headless screen that looks at the main form's pixels each time the
// window system shows what was painted.
class WatchedScreen : public THeadlessBackend {
 public:
  WatchedScreen() : THeadlessBackend({800, 600}) {}
  // Counts each flush, and counts it again as changed when the watched window differs from the
  // stored picture. The comparison is skipped until both Watched and Before are set.
  void Flush() override {
    ++Flushes;
    if (Watched && Before && ComparePictures(*GetWindowSurface(Watched), *Before) != "") ++Changed;
  }
  HWND Watched = 0;
  // Borrowed, not owned: the test must set it back to null before the bitmap it points to goes out
  // of scope.
  const TBitmap* Before = nullptr;
  int Flushes = 0, Changed = 0;
};

class VcDialogEffect : public VcDialog {
 protected:
  void SetUp() override {
    // The screen goes in before the base set-up, so that the form's window is created on it. The
    // raw pointer is taken before the move, which empties the unique_ptr.
    auto screen = std::make_unique<WatchedScreen>();
    screen_ = screen.get();
    SetScreenBackend(std::move(screen));
    VcDialog::SetUp();
  }
  void TearDown() override {
    // The form is torn down while its own screen is still installed; only then does a plain
    // headless one take over for later tests.
    VcDialog::TearDown();
    SetScreenBackend(std::make_unique<THeadlessBackend>());
  }
  WatchedScreen* screen_ = nullptr;
};

// The explode effects grow frames from the mouse position to the dialog
// over the window below it, each shown on its own, before the dialog shows;
// they leave the window as it was. Without an effect nothing is drawn.
TEST_F(VcDialogEffect, ExplodeFramesAreShownOverTheActiveWindowAndLeaveNoTrace) {
  InputMouse({0, 0}, WM_MOUSEMOVE);  // the mouse at the screen's corner
  VcApplication()->EffectDelay = 0;
  Pump();
  // The frames are drawn over the active window, so the counts mean nothing unless the watched
  // form is that window.
  ASSERT_EQ(GetActiveWindow(), form_->Handle());
  // 80 is two passes over 40 frames. 160 is two passes over 80, in line with ExplodeFramesExt
  // giving two frames for each step.
  const struct {
    TVcDlgEffect effect;
    int frames;  // shown: both passes
  } cases[] = {{deNone, 0}, {deExplode, 80}, {deExplodeExt, 160}};
  for (const auto& c : cases) {
    // Pending painting has to reach the surface before the picture is taken, or it would later be
    // counted as a change.
    FlushWindows();
    const TBitmap before = *GetWindowSurface(form_->Handle());
    TVcDirDlg dlg(nullptr);
    dlg.InitialDir = root_;
    dlg.Effect = c.effect;
    int shownBefore = -1, changed = -1;
    // The counters are sampled here, before the dialog shows, so flushes caused by the dialog's
    // own painting stay out of the frame count.
    dlg.OnCustomize = [&](TObject*) {
      shownBefore = screen_->Flushes;
      changed = screen_->Changed;
    };
    screen_->Flushes = screen_->Changed = 0;
    screen_->Watched = form_->Handle();
    screen_->Before = &before;
    Script({[&] { Key(VK_ESCAPE); }});
    dlg.Execute();
    screen_->Watched = 0;
    screen_->Before = nullptr;
    EXPECT_EQ(shownBefore, c.frames) << c.effect;
    if (c.frames) {
      // This is a lower bound, at least 40 of 80 flushes, because a flush may also come when the
      // window looks as it did before.
      EXPECT_GE(changed, c.frames / 2) << c.effect;  // the frames were seen
    } else {
      EXPECT_EQ(changed, 0);
    }
    EXPECT_EQ(ComparePictures(*GetWindowSurface(form_->Handle()), before), "") << c.effect;
  }
}

using VcFormFill = ControlTest;

TEST_F(VcFormFill, OwnerDrawnFillAndTiledBackground) {
  // Repaints the form and reads one pixel given in form coordinates. Invalidate and Pump come
  // first so that the shot shows the settings just made, not an earlier paint.
  auto pixel = [&](int x, int y) {
    form_->Invalidate();
    Pump();
    TBitmap shot = Screen();
    TPoint p = ScreenOf(form_, {x, y});
    return shot.GetPixel(p.X, p.Y);
  };
  form_->SetColor(0xE0E0E0);
  auto* fill = new TVcCustomFormFill(form_);
  LoadComponent(fill, [] {});
  fill->OnPaint = [](TObject*, TCanvas& c, const TRect& r) {
    // The handler fills only a 50 by 50 square, so (10, 10) lies inside it and (80, 80) outside.
    c.GetBrush().SetColor(0x0000FF);
    c.FillRect(Rect(r.Left, r.Top, r.Left + 50, r.Top + 50));
  };
  EXPECT_EQ(pixel(10, 10), 0xE0E0E0);  // pcControl: the platform erases
  fill->SetPaintMode(pcOwnerDraw);
  EXPECT_EQ(pixel(10, 10), 0x0000FF);
  EXPECT_EQ(pixel(80, 80), 0xE0E0E0);  // DefaultFill: the form's colour around
  // The fill is removed first so that it cannot paint over the tiled background tested next.
  delete fill;

  auto* back = new TVcBack(form_);
  LoadComponent(back, [] {});
  EXPECT_EQ(pixel(5, 5), 0xE0E0E0);  // no image list: the platform erases
  TVcCustomContainer images(ckImageList);
  auto* item = dynamic_cast<TVcImageListItem*>(images.Add());
  item->SetWidth(8);
  item->SetHeight(8);
  // The left half is green and the right half blue, so x = 1 and x = 6 tell the halves apart.
  TBitmap tile(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tile.SetPixel(x, y, x < 4 ? 0x00A000 : 0xA00000);
  item->Add(tile, nullptr);
  back->SetImageList(&images);
  EXPECT_EQ(pixel(1, 1), 0x00A000);
  EXPECT_EQ(pixel(6, 1), 0xA00000);
  // The point is (161, 83): 161 is 20 tiles of 8 plus 1, so it falls in the left half of a tile
  // far from the corner.
  EXPECT_EQ(pixel(8 * 20 + 1, 8 * 10 + 3), 0x00A000);  // tiled
  back->SetIndex(0, 5);                               // no such image
  EXPECT_EQ(pixel(1, 1), 0xE0E0E0);
  // The image container is a local, while the background belongs to the form and lives longer, so
  // it has to let go of the container here.
  back->SetImageList(nullptr);
}

TEST_F(VcFormFill, StylerReportsABlankCaptionWhileItHoldsTheForm) {
  form_->SetCaption("Výstup");
  auto* styler = new TVcFormStyler(form_);
  // Without fsUseFormCaption the window reports a single space in place of the caption; the second
  // half adds the option and gets the caption back.
  styler->SetOptions(TVcFormStyleOptions{fsAdjustRect, fsUseDefaultFont});
  LoadComponent(styler, [] {});
  EXPECT_EQ(GetWindowText(form_->Handle()), " ");
  styler->SetEnabled(false);
  EXPECT_EQ(GetWindowText(form_->Handle()), "Výstup");
  styler->SetOptions(TVcFormStyleOptions{fsUseFormCaption});
  styler->SetEnabled(true);
  EXPECT_EQ(GetWindowText(form_->Handle()), "Výstup");
  delete styler;
  EXPECT_EQ(form_->Caption(), "Výstup");
}

}  // namespace
