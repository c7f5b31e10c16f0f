// The main window by the keys alone, on the program itself under a window
// manager: Tab walks from the mixture box through every command of both
// sides and the bottom bar and back again, Ctrl+Tab leaves a grid (in
// which Tab goes from cell to cell), nothing the window does not show takes
// the focus (the catalogue channel closed to its strip), and every stop
// shows that it has the focus. A stop shows it when a picture of the
// window taken there differs from the one before in that stop's box and in
// the box of the stop it came from, and nowhere else. Then "?" without the
// help document says which file is missing. The pictures at the start and
// at the end (and those of a step that failed) are kept as artifacts.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "platform/rtl/code_page.h"
#include "tests/app/guard/drawn_text.h"
#include "tests/app/guard/window_grab.h"
#include "tests/app/mixtures/program_desktop.h"

namespace {

// A box of the main window, in the coordinates ClickAt takes.
struct Stop {
  const char* name;
  int x, y, w, h;
};

// Every control the keys stop at, as the window is laid out at its
// designed size: the mixture side at the left, the price side from 411.
// The price side's bottom bar and the bottom of its grid are anchored to
// the window's bottom edge, 26 pixels above their designed places (the
// skinned title bar and frame take that much of the designed height).
const Stop kStops[] = {
    {"Směs box", 13, 520, 290, 21},
    {"načíst směs", 311, 518, 97, 25},
    {"uložit složení", 13, 556, 76, 25},
    {"do nabídky", 93, 556, 76, 25},
    {"do plánu", 173, 556, 76, 25},
    {"do objednávky", 253, 556, 76, 25},
    {"customer box", 419, 50, 252, 21},
    {"načíst ceny", 677, 48, 84, 25},
    {"uložit ceny", 765, 48, 84, 25},
    {"tisk cen", 853, 48, 83, 25},
    {"price grid", 419, 82, 517, 540},
    {"nastavení", 419, 634, 86, 25},
    {"?", 511, 634, 25, 25},
    {"konec", 850, 634, 86, 25},
    {"mixture grid", 13, 26, 395, 420},
};
enum : int {
  kMixBox = 0,
  kPriceGrid = 10,
  kSettings = 11,
  kHelp = 12,
  kEnd = 13,
  kMixGrid = 14,
};
constexpr int kStopCount = static_cast<int>(std::size(kStops));

class KeyboardRoadTest : public ProgramDesktopTest {
 protected:
  // A picture of the main window (empty when it could not be taken).
  TWindowPicture Picture() {
    TWindowPicture picture;
    if (!grabber_) grabber_ = std::make_unique<TWindowGrabber>(display_);
    grabber_->Grab(window_, picture);
    return picture;
  }
  // The picture kept as an artifact (PNG).
  void Keep(const TWindowPicture& Picture, const std::string& Name) {
    const std::string file = scratch_.Path() + "kept.ppm";
    {
      std::ofstream out(file, std::ios::binary);
      out << "P6\n" << Picture.Width << " " << Picture.Height << "\n255\n";
      out.write(reinterpret_cast<const char*>(Picture.Rgb.data()),
                static_cast<std::streamsize>(Picture.Rgb.size()));
    }
    RunCommand("convert " + ShellQuote(file) + " " + ShellQuote(ArtifactDir() + Name));
  }
  // Whether the box of `s` is the same in both pictures.
  static bool SameBox(const TWindowPicture& a, const TWindowPicture& b, const Stop& s) {
    if (a.Width != b.Width || a.Height != b.Height) return false;
    for (int y = kTitleArea + s.y; y < kTitleArea + s.y + s.h && y < a.Height; ++y)
      for (int x = kFrameLeft + s.x; x < kFrameLeft + s.x + s.w && x < a.Width; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * a.Width + x) * 3;
        if (a.Rgb[at] != b.Rgb[at] || a.Rgb[at + 1] != b.Rgb[at + 1] ||
            a.Rgb[at + 2] != b.Rgb[at + 2])
          return false;
      }
    return true;
  }
  // What a picture after the focus went from stop `from` to stop `to` (the
  // same stop: another cell of a grid) has that the one before does not:
  // "" when the boxes of both changed and no other box did.
  static std::string Moved(const TWindowPicture& before, const TWindowPicture& after, int from,
                           int to) {
    if (after.Rgb.empty()) return "no picture of the window";
    std::string wrong;
    if (SameBox(before, after, kStops[to]))
      wrong += std::string(" no focus shown at ") + kStops[to].name + ";";
    if (from >= 0 && from != to && SameBox(before, after, kStops[from]))
      wrong += std::string(" ") + kStops[from].name + " showed no focus, or kept it;";
    for (int i = 0; i < kStopCount; ++i)
      if (i != from && i != to && !SameBox(before, after, kStops[i]))
        wrong += std::string(" ") + kStops[i].name + " changed;";
    return wrong;
  }
  // Presses `keys` with the focus at stop `from` and waits until the
  // window shows it at stop `to` and has done painting (a picture taken a
  // moment later is the same but where the focus is: a caret may blink
  // there). False (and the case fails, saying what the picture has, with
  // the two pictures kept as keyboard_road_<n>_before.png and _after.png)
  // when it did not come within kPatience.
  bool Step(const std::string& keys, int from, int to) {
    X("key " + keys);
    ++steps_;
    std::string wrong;
    TWindowPicture now;
    const auto end = std::chrono::steady_clock::now() + kPatience;
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      now = Picture();
      wrong = Moved(last_, now, from, to);
    } while (!wrong.empty() && std::chrono::steady_clock::now() < end);
    for (int look = 0; wrong.empty() && look < 50; ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const TWindowPicture again = Picture();
      bool painted = !again.Rgb.empty();
      for (int i = 0; i < kStopCount && painted; ++i)
        painted = i == to || SameBox(now, again, kStops[i]);
      if (painted) break;
      now = again;
    }
    if (wrong.empty()) {
      last_ = now;
      return true;
    }
    const std::string name = "keyboard_road_" + std::to_string(steps_);
    Keep(last_, name + "_before.png");
    Keep(now, name + "_after.png");
    ADD_FAILURE() << keys << " from " << kStops[from].name << " to " << kStops[to].name << ":"
                  << Cp1250ToUtf8(wrong) << " (" << name << ")";
    return false;
  }

  ScratchDir scratch_;
  std::unique_ptr<TWindowGrabber> grabber_;
  TWindowPicture last_;
  int steps_ = 0;
};

TEST_F(KeyboardRoadTest, TabReachesEveryCommandAndBackShowingTheFocusAndHelpSaysWhatIsMissing) {
  Workstation ws;
  ws.Pc = "89";
  ws.SaleWrite = true;  // "uložit ceny" enabled, the catalogue channel there (closed)
  // A price lock left by a copy another case ended would disable "uložit ceny".
  const std::string holders =
      Sql("select group_concat(substr(table_name, 2, 2)) from information_schema.tables where "
          "table_schema = database() and table_name like '\\_%\\_zsmes'");
  if (holders != "NULL" && !holders.empty() && holders[0] != '(')
    for (std::size_t at = 0; at + 2 <= holders.size(); at += 3)
      DropWorkTables(holders.substr(at, 2));
  ProgramInstall install("mixolvar", ws, LogOn());
  const pid_t pid = install.Start({"/S"}, display_);
  ASSERT_GT(pid, 0);
  window_ = FindWindow();
  ASSERT_FALSE(window_.empty()) << install.Output();
  ASSERT_EQ(WaitFor("select count(*) > 0 from _89_kvyber2", "1"), "1") << install.Output();
  Settle();

  // Both boxes hold a text (a customer, a saved mixture's name: chosen,
  // not loaded), which they select when the keys reach them.
  ClickAt(411 + 8 + 100, 50 + 10);
  Keys("Escape Down");
  ClickAt(13 + 100, 520 + 10);
  Keys("Escape Down");
  // The pointer rests where nothing answers it.
  X(At(411 + 150, 6 + 6));
  Settle();
  last_ = Picture();
  ASSERT_FALSE(last_.Rgb.empty());
  Keep(last_, "keyboard_road_start.png");

  // Forward: every stop in turn. The mixture's "v nabídce" is disabled
  // (no offer yet) and the catalogue's grid is folded away: neither stops.
  for (int stop = 1; stop <= kPriceGrid; ++stop) ASSERT_TRUE(Step("Tab", stop - 1, stop));
  ASSERT_TRUE(Step("Tab", kPriceGrid, kPriceGrid));  // the next cell
  ASSERT_TRUE(Step("ctrl+Tab", kPriceGrid, kSettings));
  ASSERT_TRUE(Step("Tab", kSettings, kHelp));
  ASSERT_TRUE(Step("Tab", kHelp, kEnd));
  ASSERT_TRUE(Step("Tab", kEnd, kMixGrid));  // empty: its blank row shows the focus
  ASSERT_TRUE(Step("ctrl+Tab", kMixGrid, kMixBox));
  // And back.
  ASSERT_TRUE(Step("shift+Tab", kMixBox, kMixGrid));
  ASSERT_TRUE(Step("ctrl+shift+Tab", kMixGrid, kEnd));
  ASSERT_TRUE(Step("shift+Tab", kEnd, kHelp));
  ASSERT_TRUE(Step("shift+Tab", kHelp, kSettings));
  ASSERT_TRUE(Step("shift+Tab", kSettings, kPriceGrid));
  ASSERT_TRUE(Step("ctrl+shift+Tab", kPriceGrid, kPriceGrid - 1));
  for (int stop = kPriceGrid - 1; stop > kMixBox; --stop)
    ASSERT_TRUE(Step("shift+Tab", stop, stop - 1));
  Keep(last_, "keyboard_road_end.png");
  EXPECT_FALSE(install.WaitExit(pid, 0.1)) << install.Output();

  // "?" with no help document beside the program says so, and where it
  // looks for it.
  ClickAt(kStops[kHelp].x + 12, kStops[kHelp].y + 12);
  const std::string text = MessageText();
  Shot("keyboard_road_help_missing.png");
  EXPECT_NE(text.find(Cp1250ToUtf8("Soubor nápovědy nenalezen!")), std::string::npos) << text;
  EXPECT_NE(text.find(install.Folder() + "mixolvar.pdf"), std::string::npos) << text;
  EXPECT_TRUE(Dismiss("Return"));
  EXPECT_FALSE(install.WaitExit(pid, 0.1)) << install.Output();
  install.Kill(pid);
}

}  // namespace
