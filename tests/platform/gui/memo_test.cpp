#include "platform/gui/memo.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/button.h"
#include "platform/gui/form_reader.h"
#include "tests/platform/gui/control_fixture.h"

namespace {

class MemoTest : public ControlTest {
 protected:
  TMemo* MakeMemo(TScrollStyle bars = ssNone) {
    auto* m = new TMemo(form_);
    m->SetParent(form_);
    m->SetBounds(10, 10, 200, 80);  // 76 inside: five lines of 13 pixels
    m->SetScrollBars(bars);
    m->SetFocus();
    Pump();
    return m;
  }
  int LineCount(TMemo* m) { return static_cast<int>(m->Perform(EM_GETLINECOUNT)); }
  int FirstVisible(TMemo* m) { return static_cast<int>(m->Perform(EM_GETFIRSTVISIBLELINE)); }
  SCROLLBARINFO Bar(TMemo* m, long which) {
    SCROLLBARINFO info;
    GetScrollBarInfo(m->Handle(), which, info);
    return info;
  }
};

TEST_F(MemoTest, LinesAreTheTextSplitAtLineBreaks) {
  TMemo* m = MakeMemo();
  m->Lines()->Add("první");
  m->Lines()->Add("druhý");
  m->Lines()->Insert(1, "vložený");
  EXPECT_EQ(m->GetText(), "první\r\nvložený\r\ndruhý");
  EXPECT_EQ(m->Lines()->Text(), "první\r\nvložený\r\ndruhý\r\n");
  m->Lines()->Delete(0);
  m->Lines()->SetStrings(1, "změněný");
  EXPECT_EQ(m->GetText(), "vložený\r\nzměněný");
  m->SetText("a\r\nb\r\n");
  EXPECT_EQ(m->Lines()->Count(), 2) << "a final line break adds no line";
  m->Lines()->SetText("x\ny\rz");
  EXPECT_EQ(m->GetText(), "x\r\ny\r\nz");
  m->Lines()->Clear();
  EXPECT_EQ(m->Lines()->Count(), 0);

  // Inside an update the lines change and read as usual and the text is
  // rebuilt once at the end (one change notice, linear in the lines).
  int changes = 0;
  m->OnChange = [&](TObject*) { ++changes; };
  m->Lines()->BeginUpdate();
  for (int i = 0; i < 5000; ++i) m->Lines()->Add("line " + std::to_string(i));
  m->Lines()->Delete(0);
  m->Lines()->SetStrings(0, "first");
  EXPECT_EQ(m->Lines()->Count(), 4999);
  EXPECT_EQ(m->Lines()->Strings(4998), "line 4999");
  EXPECT_EQ(m->GetText(), "") << "the text waits for the end of the update";
  m->Lines()->EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(LineCount(m), 4999);
  EXPECT_EQ(m->GetText().substr(0, 13), "first\r\nline 2");
  // Typing changes what the lines read.
  m->SetSelStart(0);
  m->SetSelLength(5);
  m->SetSelText("prvn\xED");
  EXPECT_EQ(m->Lines()->Strings(0), "prvn\xED");
  m->OnChange = nullptr;
  m->Lines()->Clear();

  std::unique_ptr<TComponent> root(CreateFromFormDescription(R"(
F : TForm {
  Note : TMemo {
    Lines = ("Dobrý den,", "posíláme nabídku.")
    MaxLength = 360
    ScrollBars = ssVertical
    WordWrap = False
  }
}
)",
                                                             nullptr));
  auto* note = dynamic_cast<TMemo*>(root->FindComponent("Note"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->GetText(), "Dobrý den,\r\nposíláme nabídku.");
  EXPECT_EQ(note->MaxLength(), 360);
  EXPECT_FALSE(note->WordWrap());
}

TEST_F(MemoTest, ReturnsAndTabsAreTheMemosOrTheFormsByItsSettings) {
  TMemo* m = MakeMemo();
  auto* ok = new TButton(form_);
  ok->SetParent(form_);
  ok->SetTop(120);
  ok->SetDefault(true);
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  Type("ab");
  Key(VK_RETURN, None, '\r');
  Type("c");
  Key(VK_TAB, None, '\t');
  EXPECT_EQ(m->GetText(), "ab\r\nc");
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(GetFocus(), ok->Handle()) << "Tab left the memo";

  m->SetFocus();
  m->SetWantTabs(true);
  m->SetWantReturns(false);
  m->SetSelStart(99);
  Key(VK_TAB, None, '\t');
  Key(VK_RETURN, None, '\r');
  EXPECT_EQ(m->GetText(), "ab\r\nc\t");
  EXPECT_EQ(clicks, 1) << "Enter went to the default button";
  EXPECT_EQ(GetFocus(), m->Handle());

  // Backspace takes a line break whole; the caret never sits inside one.
  m->SetSelStart(3);
  EXPECT_EQ(m->SelStart(), 4);
  Backspace();
  EXPECT_EQ(m->GetText(), "abc\t");
}

// Lines added one at a time outside an update (each one a new text with its
// change notice) lay out as the same text set at once, wherever the old
// text ended, and in time linear in the lines.
TEST_F(MemoTest, LinesAddedOneAtATimeLayOutAsTheWholeText) {
  const std::string longLine =
      "Nabízíme vám osivo jarního ječmene a pšenice za ceny platné do konce měsíce.";
  struct Case {
    std::string start;  // the text before the lines are added
    std::vector<std::string> added;
    TEditCharCase charCase;
  };
  const Case cases[] = {
      {"", {"první", longLine, "", "třetí", longLine}, ecNormal},
      {"a\r\n", {"b", longLine}, ecNormal},       // the old text ends with a break
      {"a\r\n\r\n", {"", "c"}, ecNormal},         // and with an empty line
      {"Začátek " + std::string(50, 'x'), {longLine, "konec"}, ecNormal},  // wrapped last line
      {"", {"malá", "Písmena"}, ecUpperCase},
      {"x", {"y", ""}, ecNormal},  // an empty last line is a line
  };
  for (const Case& c : cases) {
    TMemo* added = MakeMemo();
    added->SetCharCase(c.charCase);
    added->SetText(c.start);
    int changes = 0;
    added->OnChange = [&](TObject*) { ++changes; };
    for (const std::string& line : c.added) added->Lines()->Add(line);
    added->OnChange = nullptr;
    EXPECT_EQ(changes, static_cast<int>(c.added.size()));

    TMemo* whole = MakeMemo();
    whole->SetCharCase(c.charCase);
    whole->SetText(c.start);
    std::vector<std::string> lines;
    for (int i = 0; i < whole->Lines()->Count(); ++i) lines.push_back(whole->Lines()->Strings(i));
    lines.insert(lines.end(), c.added.begin(), c.added.end());
    whole->Lines()->BeginUpdate();
    whole->Lines()->Clear();
    for (const std::string& line : lines) whole->Lines()->Add(line);
    whole->Lines()->EndUpdate();

    const std::string where = "from \"" + c.start + "\"";
    EXPECT_EQ(added->GetText(), whole->GetText()) << where;
    EXPECT_EQ(added->Lines()->Count(), static_cast<int>(lines.size())) << where;
    EXPECT_EQ(whole->Lines()->Count(), static_cast<int>(lines.size())) << where;
    ASSERT_EQ(LineCount(added), LineCount(whole)) << where;
    for (int i = 0; i < LineCount(added); ++i)
      EXPECT_EQ(added->Perform(EM_LINEINDEX, static_cast<WPARAM>(i)),
                whole->Perform(EM_LINEINDEX, static_cast<WPARAM>(i)))
          << where << ", line " << i;
    EXPECT_EQ(added->SelStart(), 0);
    EXPECT_FALSE(added->Modified());
    delete added;
    delete whole;
  }

  // 20,000 lines one at a time: a whole new layout per line took minutes.
  // Counted in the processor time this thread takes, which other programs
  // running at once do not stretch.
  TMemo* m = MakeMemo();
  const auto threadSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  };
  const double start = threadSeconds();
  for (int i = 0; i < 20000; ++i) m->Lines()->Add("řádek " + std::to_string(i));
  const double seconds = threadSeconds() - start;
  EXPECT_EQ(LineCount(m), 20000);
  EXPECT_EQ(m->Lines()->Strings(19999), "řádek 19999");
  EXPECT_LT(seconds, 5.0);
}

TEST_F(MemoTest, WordWrapAndCaretLines) {
  TMemo* m = MakeMemo();
  const std::string longLine =
      "Nabízíme vám osivo jarního ječmene a pšenice za ceny platné do konce měsíce.";
  m->SetText(longLine + "\r\nkrátký");
  EXPECT_EQ(m->Lines()->Count(), 2);
  int wrapped = LineCount(m);
  EXPECT_EQ(wrapped, 3) << "the long line is broken at the width";
  // Every piece fits the width; pieces break after blanks.
  for (int i = 0; i + 1 < wrapped; ++i) {
    int start = static_cast<int>(m->Perform(EM_LINEINDEX, static_cast<WPARAM>(i)));
    int next = static_cast<int>(m->Perform(EM_LINEINDEX, static_cast<WPARAM>(i + 1)));
    if (next >= static_cast<int>(longLine.size())) break;
    EXPECT_EQ(longLine[static_cast<std::size_t>(next - 1)], ' ') << "piece " << i;
    LRESULT end = m->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(next - 2));
    EXPECT_LT(GET_X_LPARAM(end), m->ClientWidth()) << "piece " << i << " from " << start;
  }
  // Down from the start keeps the column as near as it can.
  m->SetSelStart(5);
  Key(VK_DOWN);
  EXPECT_EQ(m->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 1);
  Key(VK_END, Ctrl);
  EXPECT_EQ(m->SelStart(), static_cast<int>(m->GetText().size()));
  Key(VK_HOME);
  EXPECT_EQ(m->SelStart(), static_cast<int>(longLine.size()) + 2);

  m->SetWordWrap(false);
  EXPECT_EQ(LineCount(m), 2);
}

TEST_F(MemoTest, ScrollBarsFollowTheTextAndDriveIt) {
  TMemo* m = MakeMemo(ssBoth);
  m->SetWordWrap(false);
  // Little text: both bars shown, with nothing to scroll.
  Type("krátce");
  EXPECT_EQ(Bar(m, OBJID_VSCROLL).rgstate[0], STATE_SYSTEM_UNAVAILABLE);
  EXPECT_EQ(Bar(m, OBJID_HSCROLL).rgstate[0], STATE_SYSTEM_UNAVAILABLE);
  // Typing down past the last visible line scrolls.
  for (int i = 0; i < 9; ++i) {
    Key(VK_RETURN, None, '\r');
    Type("řádek " + std::to_string(i));
  }
  EXPECT_EQ(LineCount(m), 10);
  EXPECT_EQ(Bar(m, OBJID_VSCROLL).rgstate[0], 0u);
  int visible = (m->ClientHeight()) / 13;
  EXPECT_EQ(FirstVisible(m), 10 - visible);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(m->Handle(), SB_VERT, si);
  EXPECT_EQ(si.nMax, 9);
  EXPECT_EQ(si.nPos, FirstVisible(m));
  // The thumb and the wheel move the text.
  m->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1));
  EXPECT_EQ(FirstVisible(m), 1);
  InputWheel(m->ClientToScreen({5, 5}), -WHEEL_DELTA);
  Pump();
  EXPECT_EQ(FirstVisible(m), std::min(4, 10 - visible));
  // A line longer than the width: typing at its end scrolls across.
  Key(VK_END, Ctrl);
  Type(" a ještě mnohem delší text, který se nevejde");
  GetScrollInfo(m->Handle(), SB_HORZ, si);
  EXPECT_GT(si.nPos, 0);
  EXPECT_EQ(Bar(m, OBJID_HSCROLL).rgstate[0], 0u);
}

TEST_F(MemoTest, MaxLengthAndMessagesAHookSees) {
  TMemo* m = MakeMemo();
  m->SetMaxLength(10);
  std::vector<std::string> seen;
  TWndMethod inherited = m->WindowProc;
  m->WindowProc = [&](TMessage& msg) {
    inherited(msg);
    if (msg.Msg == WM_PASTE) seen.push_back("paste -> " + m->GetText());
    if (msg.Msg == WM_SETTEXT) seen.push_back("set -> " + m->GetText());
  };
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  SetClipboardText("řádek\nřádek\ndalší");
  CloseClipboard();
  Key('V', Ctrl);
  m->SetText("nové");
  m->WindowProc = inherited;
  EXPECT_EQ(seen, (std::vector<std::string>{"paste -> řádek\r\nřád", "set -> nové"}))
      << "the pasted line breaks become CR LF and count against MaxLength";
}

}  // namespace
