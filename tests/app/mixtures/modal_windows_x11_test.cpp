// The program's modal messages over its other windows, on an X display of
// its own under twm, driven by xdotool: a message that the price list's
// print preview brings up ("tisk cen", then Tisk with no printer) is
// transient for the preview, stays above it when the preview is clicked,
// and takes the keys: Escape and Enter reach the message, never the preview
// under it. What the X server says of the windows is read by a
// second client; screenshots are kept as artifacts. The preview is that of
// a customer with a long name and address and a cent beside the largest
// figure: the page shows the name whole between the page's margins and
// the two figures apart.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/gui/bitmap.h"
#include "tests/app/mixtures/program_desktop.h"
#include "tests/support/x11_test_support.h"

namespace {

class ModalWindowsTest : public ProgramDesktopTest {
 protected:
  void TearDown() override {
    if (display_.empty()) return;
    DropWorkTables("88");
    Sql("delete from kceny where ico = '" + std::string(kIco) + "'");
    Sql("delete from adresar where ico = '" + std::string(kIco) + "'");
  }
  static constexpr const char* kIco = "99000088";
  // The page on a picture of the preview: its white sheet's left and right
  // columns and its top row, and its pixels per millimetre.
  struct Sheet {
    int left = -1, right = -1, top = -1;
    double perMm = 0;
  };
  static bool White(const TBitmap& b, int x, int y) { return b.GetPixel(x, y) == clWhite; }
  static bool Dark(const TBitmap& b, int x, int y) {
    const TColor c = b.GetPixel(x, y);
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160;
  }
  static Sheet FindSheet(const TBitmap& b) {
    // The widest white run of a row in the sheet's top margin, below the
    // tool bar.
    Sheet sheet;
    for (int y = 36; y < std::min(b.GetHeight(), 120); ++y)
      for (int x = 0, run = 0; x < b.GetWidth(); ++x) {
        run = White(b, x, y) ? run + 1 : 0;
        if (run > sheet.right - sheet.left + 1) {
          sheet.right = x;
          sheet.left = x - run + 1;
        }
      }
    const int middle = (sheet.left + sheet.right) / 2;
    for (int y = 30; y < b.GetHeight() && sheet.top < 0; ++y)
      if (White(b, middle, y)) sheet.top = y;
    sheet.perMm = (sheet.right - sheet.left + 1) / 210.0;
    return sheet;
  }
  // The columns with ink in the rows from `top` to `bottom` mm of the sheet:
  // the first and the last (-1 when none).
  static std::pair<int, int> InkColumns(const TBitmap& b, const Sheet& s, double top,
                                        double bottom) {
    std::pair<int, int> ink{-1, -1};
    for (int y = s.top + static_cast<int>(top * s.perMm);
         y <= s.top + static_cast<int>(bottom * s.perMm) && y < b.GetHeight(); ++y)
      for (int x = s.left; x <= s.right; ++x)
        if (Dark(b, x, y)) {
          if (ink.first < 0 || x < ink.first) ink.first = x;
          ink.second = std::max(ink.second, x);
        }
    return ink;
  }
  // Whether any ink lies in the rows from `top` to `bottom` mm between the
  // columns from `left` to `right` mm of the sheet.
  static bool InkIn(const TBitmap& b, const Sheet& s, double left, double right, double top,
                    double bottom) {
    for (int y = s.top + static_cast<int>(top * s.perMm);
         y <= s.top + static_cast<int>(bottom * s.perMm) && y < b.GetHeight(); ++y)
      for (int x = s.left + static_cast<int>(left * s.perMm);
           x <= s.left + static_cast<int>(right * s.perMm); ++x)
        if (Dark(b, x, y)) return true;
    return false;
  }
  // The shown windows whose name matches the pattern (UTF-8 names; a
  // letter beyond ASCII is matched by "."), as xdotool gives their ids.
  std::vector<std::string> Shown(const std::string& Pattern) {
    const CommandResult r = X("search --onlyvisible --name " + ShellQuote(Pattern));
    return r.status == 0 ? Lines(r.output) : std::vector<std::string>{};
  }
  // The one window of the pattern once it is shown ("" after about a minute).
  std::string WaitShown(const std::string& Pattern) {
    for (int i = 0; i < 300; ++i) {
      const std::vector<std::string> found = Shown(Pattern);
      if (!found.empty() && !found.front().empty()) return found.front();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return "";
  }
  // Whether the window is gone from the screen within about 30 s.
  bool WaitGone(const std::string& Pattern) {
    for (int i = 0; i < 150; ++i) {
      if (Shown(Pattern).empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  static unsigned long Id(const std::string& Window) { return std::stoul(Window); }
  // "Tisk" on the preview's tool bar.
  void PressPrint(const std::string& Preview) {
    X("mousemove --window " + Preview + " 435 17 click 1");
    Settle();
  }
};

constexpr const char* kPreview = "^N.*hled tisku.*";
constexpr const char* kMessage = "^Tervan05 - mixolvar$";

TEST_F(ModalWindowsTest, AMessageOverThePrintPreviewStaysAboveItAndTakesTheKeys) {
  // A customer of a long name and address, one seed priced at a cent and
  // at the largest figure of the column's range.
  Sql("insert into adresar (ico, nazevpodni, posta) values ('" + std::string(kIco) +
      "', 'Agrární obchodní družstvo Žďár nad Sázavou a Velké Meziříčí', "
      "'Novoměstská 12, 591 01 Žďár nad Sázavou')");
  Sql("insert into kceny (ico, druh, odruda, stupen, pc, ec, nomenkla) select '" +
      std::string(kIco) +
      "', druh, odruda, stupen, 0.01, 9999999999999.99, nomenkla from cenik where nomenkla = "
      "'1010011'");
  // No printer: the print scheduler is one that is not there.
  const char* cups = std::getenv("CUPS_SERVER");
  const std::optional<std::string> oldCups = cups ? std::optional<std::string>(cups) : std::nullopt;
  setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
  ProgramInstall install("mixolvar", {.Pc = "88"}, LogOn());
  const pid_t pid = install.Start({"/S"}, display_);
  if (oldCups)
    setenv("CUPS_SERVER", oldCups->c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
  ASSERT_GT(pid, 0);
  window_ = FindWindow();
  ASSERT_FALSE(window_.empty()) << install.Output();
  ASSERT_EQ(WaitFor("select count(*) > 0 from _88_kvyber2", "1"), "1") << install.Output();
  Settle();

  ChooseCustomer(kIco, Sql);
  ClickAt(411 + 266 + 42, 48 + 12);  // "načíst ceny"
  ASSERT_EQ(WaitFor("select count(*) > 0 from _88_kvyber2 where ec > 9999999999999", "1"), "1")
      << install.Output();

  ClickAt(411 + 442 + 40, 48 + 12);  // "tisk cen"
  const std::string preview = WaitShown(kPreview);
  ASSERT_FALSE(preview.empty()) << install.Output();
  Settle();
  Shot("modal_preview.png");
  // The page's top on the preview: the customer's line (its accents from
  // 10 + 9.4 mm, above the column titles from 10 + 18.7 mm) lies within
  // the margins of 10 mm; on the seed's line (10 + 24.6 mm, 4 mm high) the
  // cent ends at 10 + 127.3 mm and the large figure starts right of
  // 10 + 127.3 mm, with blank paper between them.
  {
    const std::string file = ArtifactDir() + "modal_preview_window.png";
    ASSERT_EQ(RunCommand(ScreenReadCommand(display_, preview, file)).status, 0);
    TBitmap picture;
    picture.LoadFromFile(file);
    const Sheet sheet = FindSheet(picture);
    ASSERT_GT(sheet.perMm, 2.0) << "no page on the preview";
    const auto name = InkColumns(picture, sheet, 10 + 9.4, 10 + 18.7);
    ASSERT_GE(name.first, 0) << "no customer's name";
    EXPECT_GE(name.first, sheet.left + 10 * sheet.perMm - 1) << "the name runs into the margin";
    EXPECT_LE(name.second, sheet.left + 200 * sheet.perMm + 1) << "the name runs into the margin";
    const double line = 10 + 24.6;
    EXPECT_TRUE(InkIn(picture, sheet, 10 + 115, 10 + 127.3, line, line + 4)) << "no cent";
    EXPECT_TRUE(InkIn(picture, sheet, 10 + 129, 10 + 147.1, line, line + 4)) << "no figure";
    EXPECT_FALSE(InkIn(picture, sheet, 10 + 127.6, 10 + 128.9, line, line + 4))
        << "the figures run together";
  }
  PressPrint(preview);
  std::string message = WaitShown(kMessage);
  ASSERT_FALSE(message.empty()) << install.Output();
  EXPECT_EQ(TransientFor(display_, Id(message)), Id(preview))
      << "the message belongs to the preview it came up over";
  EXPECT_TRUE(StackedAbove(display_, Id(message), Id(preview)));

  // A click on the preview's page beside the message, and one on its
  // "Zavřít": the message comes forward again, the preview stays.
  X("mousemove --window " + preview + " 60 400 click 1");
  Settle();
  Shot("modal_message_after_click_on_preview.png");
  EXPECT_TRUE(StackedAbove(display_, Id(message), Id(preview)))
      << "the message went behind the preview";
  X("mousemove --window " + preview + " 509 17 click 1");
  Settle();
  EXPECT_TRUE(StackedAbove(display_, Id(message), Id(preview)));
  EXPECT_EQ(Shown(kPreview).size(), 1u) << "the preview closed under its message";

  // Escape with the pointer on the preview goes to the message (which has
  // no cancel button and stays), not to the preview, which stays open.
  X("mousemove --window " + preview + " 60 400");
  Keys("Escape");
  EXPECT_EQ(Shown(kPreview).size(), 1u) << "Escape closed the preview under its message";
  EXPECT_EQ(Shown(kMessage).size(), 1u);

  // Enter answers the message, and no button of the preview is pressed by
  // it (no second message comes up).
  Keys("Return");
  EXPECT_TRUE(WaitGone(kMessage)) << "Enter did not answer the message";
  Settle();
  EXPECT_TRUE(Shown(kMessage).empty()) << "Enter pressed a button of the preview";
  EXPECT_EQ(Shown(kPreview).size(), 1u);
  Shot("modal_message_answered.png");

  // The preview takes its keys again once the message is gone.
  X("mousemove --window " + preview + " 60 400");
  Keys("Escape");
  EXPECT_TRUE(WaitGone(kPreview)) << "the preview does not take its keys again";
}

}  // namespace
