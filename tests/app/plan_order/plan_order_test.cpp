// The production-plan and order-queue entries of the main form, started as
// the program starts it against the demo database on the headless screen,
// with the questions, prompts and the identification dialog answered by the
// test. The rows written are read back with the mariadb client.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/main_form.h"
#include "app/mixture_commands.h"
#include "app/order_entry.h"
#include "app/plan_entry.h"
#include "app/price_grid.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/data/field.h"
#include "platform/gui/application.h"
#include "platform/gui/button.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/label.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/paths.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "ui/skin/skin_button.h"
#include "util/helpers.h"

namespace {

// --- The statements and values, without a database -------------------------------

TEST(PlanOrderText, StatementsFollowTheTemplatesAndEscapeEveryText) {
  // The two numbers go into the statement bare and exactly as passed, so "2.50" keeps its trailing
  // zero; only the texts are quoted. A quote or backslash inside a text gets a backslash in front,
  // while the semicolon stays as it is because it is harmless inside the literal.
  EXPECT_EQ(PlanInsertStatement({"4", "2.50", "Agro \"Jih\"; a\\b", "2026-01-15", "1234.50"}),
            "insert into kplansmes set idents = 4,\r\n"
            "mnozstvi = 2.50,\r\n"
            "majitelsmesi = \"Agro \\\"Jih\\\"; a\\\\b\",\r\n"
            "zarazeno = \"2026-01-15\",\r\n"
            "pc = 1234.50,\r\n"
            "hotovo = \"N\";");
  // The values are matched to the columns by position. The row has twelve of them for fifteen
  // columns: znakdod, stupen and stav do not come from the row but are fixed at 3, "" and 0.
  TOrderRow row{"101", "1/26",  "27023451", "900",      "1",  "0.5",
                "t",   "pytle", "12",       "nemořeno", "88", "Směs(3) - Duna 50%, "};
  // Quantity and price are the only values of the row written without quotes, so they must already
  // be valid number literals when they get here; codes such as "900" are quoted as text.
  EXPECT_EQ(OrderInsertStatement(row),
            "insert into objnet set dealer = \"101\",\r\nsezona = \"1/26\",\r\n"
            "ico = \"27023451\",\r\nznakdod = 3,\r\ndruh = \"900\",\r\ncodruda = \"1\",\r\n"
            "stupen = \"\",\r\nmnozstvi = 0.5,\r\nmj = \"t\",\r\nobal = \"pytle\",\r\n"
            "sklad = \"12\",\r\nmoridlo = \"nemořeno\",\r\nstav = 0,\r\npc = 88,\r\n"
            "pozna1 = \"Směs(3) - Duna 50%, \";");
}

// AmountKind judges the typed text and AmountLiteral turns it into what the statement may hold.
// Since that literal is written unquoted, anything that is not wholly a number, such as "1;drop",
// has to be unusable.
TEST(PlanOrderText, AmountsArePlainNumbersAsTypedOrTheirValue) {
  // Negative is a kind of its own because it has its own refusal text. "-0" does not belong to it:
  // its value is zero, so it is unusable like "0".
  constexpr TAmountKind ok = TAmountKind::Usable, no = TAmountKind::Unusable,
                        negative = TAmountKind::Negative;
  // The literal counts only in the usable rows; elsewhere "" just fills the column. Usable text is
  // kept rather than reformatted: " 7 " loses its blanks, "1,5" gets a point, but "1e3" and "+3"
  // stay as typed. A point together with a comma, as in "1.250,5", is refused and not read as
  // thousands.
  const struct {
    const char* typed;
    TAmountKind kind;
    const char* literal;
  } cases[] = {
      {"2.5", ok, "2.5"},
      {"0.500", ok, "0.500"},
      {"1e3", ok, "1e3"},
      {" 7 ", ok, "7"},
      {"0", no, ""},
      {"0.000", no, ""},
      {"abc", no, ""},
      {"1,5", ok, "1.5"},
      {"", no, ""},
      {"1;drop", no, ""},
      {"nan", no, ""},
      {"+3", ok, "+3"},
      {"-0", no, ""},
      {"-1", negative, ""},
      {"-1e3", negative, ""},
      {"-2,5", negative, ""},
      // The Czech decimal comma and blank-separated thousands.
      {"250,5", ok, "250.5"},
      {" 1 250,50 ", ok, "1250.50"},
      {"0,000", no, ""},
      {"1,5,0", no, ""},
      {"1.250,5", no, ""},
      {",", no, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AmountKind(c.typed), c.kind) << c.typed;
    if (c.kind == ok) {
      EXPECT_EQ(AmountLiteral(c.typed), c.literal) << c.typed;
    }
  }
  // The refusals in the program's words: the same rule for a quantity and
  // a price.
  EXPECT_EQ(QuantityRefusal("12"), "");
  // An empty refusal means the amount is accepted. Zero and unreadable text share one message.
  EXPECT_EQ(QuantityRefusal("0"), "Chybně vyplněné množství nebo 0! Nelze pokračovat!");
  EXPECT_EQ(QuantityRefusal("-250,5"), "Záporné množství! Nelze pokračovat!");
  // The decimal comma is accepted here too, so the price passes in the form in which a Czech user
  // types it.
  EXPECT_EQ(PriceRefusal("112,4"), "");
  EXPECT_EQ(PriceRefusal("x"), "Chybná cena nebo 0! Nelze pokračovat!");
  EXPECT_EQ(PriceRefusal("-112,4"), "Záporná cena! Nelze pokračovat!");
  // A price is whole haléře below 10^13, as the grids take it: judged as
  // typed, never rounded.
  const std::pair<const char*, const char*> prices[] = {
      {"49.375", kPriceDecimalsText},
      {"49,375", kPriceDecimalsText},
      {"0.001", kPriceDecimalsText},
      {"5e-3", kPriceDecimalsText},
      {"4555408826769.339", kPriceDecimalsText},
      {"10000000000000", kPriceTooLargeText},
      {"1e13", kPriceTooLargeText},
      {"49.370", ""},
      {"1 234,50", ""},
      {"9999999999999.99", ""},
  };
  // "49.370" passes since its third decimal is zero, while "5e-3" is refused because the exponent
  // makes it half a haléř. The upper limit is exclusive: 9999999999999.99 is taken, 10000000000000
  // is not.
  for (const auto& [typed, refusal] : prices) EXPECT_EQ(PriceRefusal(typed), refusal) << typed;
  // The non-breaking space counts as a blank too. The literal is split after \xA0 because the
  // compiler would otherwise read the digits 234 as part of the hex escape.
  EXPECT_EQ(PriceWithoutBlanks("1\xA0"
                               "234.50"),
            "1234.50");
  EXPECT_EQ(PriceWithoutBlanks(" 1 234.50 "), "1234.50");
  EXPECT_EQ(DecimalPointText("61,5"), "61.5");
  // The proposal has the decimals usual for the unit: none for kg, three for t. Both proposals are
  // zero, which AmountKind rejects, so confirming the prompt without typing a quantity is refused.
  EXPECT_EQ(ProposedQuantity("kg"), "0");
  EXPECT_EQ(ProposedQuantity("t"), "0.000");
}

TEST(PlanOrderText, IdentificationsAndNote) {
  TOrderSettings s;
  // An empty code and "0" are the two ways a species can be unset; each gets one position, so both
  // are checked below.
  s.Species = {"900", "", "0"};
  s.Variety = {"1", "2", "0"};
  // No names have been read into the settings here, so the items show bare codes.
  EXPECT_EQ(IdentificationItems(s)[0], "      Druh: 900, odrůda: 1");
  EXPECT_EQ(IdentificationItems(s)[1], "      Druh: , odrůda: 2");
  // Entries two and three are switched off by an empty species or by "0", yet their item text is
  // still built.
  EXPECT_EQ(IdentificationEnabled(s), (std::array<bool, 3>{true, false, false}));
  s.Species = {"", "901", "902"};
  // The first identification stays selectable even when its species is empty; only the other two
  // depend on their code.
  EXPECT_EQ(IdentificationEnabled(s), (std::array<bool, 3>{true, true, true}));
  // Each share ends with its own ", ", so the note keeps a trailing separator after the last one.
  // The form test builds its expected note in SQL with the same ending.
  EXPECT_EQ(CompositionNote("Parková směs", "2", {{"Duna", "60"}, {"Irena", "39.5"}}),
            "Parková směs(2) - Duna 60%, Irena 39.5%, ");
  // A mixture without shares still gives the name, the number and the dash.
  EXPECT_EQ(CompositionNote("X", "0", {}), "X(0) - ");
  // Without settings: the program's one default unit, packed in sacks.
  const TOrderSettings none = ReadOrderSettings("/nonexistent/smesnast.ini");
  EXPECT_EQ(none.Unit, "kg");
  EXPECT_EQ(none.Packaging, "pytle");
  EXPECT_EQ(none.Species, (std::array<std::string, 3>{}));
}

// The identification items name the catalogue's species and variety.
TEST(PlanOrderNames, IdentificationsNameTheCataloguesSeeds) {
  MX_REQUIRE_FORM_DEMO();
  std::unique_ptr<TDbConnection> connection = ConnectDemo();
  // The seed is taken from the catalogue itself, so the test does not depend on particular codes.
  // The ordering makes the choice repeatable.
  const std::vector<std::string> seed = Lines(FormDemo().RunCp1250(
      "select druh, odruda, naz_dru, naz_odru from cenik where naz_odru <> '' order by druh, "
      "odruda limit 1"));
  ASSERT_EQ(seed.size(), 1u);
  std::vector<std::string> f;
  // Splits the client's tab-separated row. When no tab is left, find returns npos, which serves
  // both as "up to the end" for substr and as the loop's end. Empty columns are kept as empty
  // strings, so positions do not shift.
  for (std::size_t at = 0; at != std::string::npos;) {
    const std::size_t tab = seed[0].find('\t', at);
    f.push_back(seed[0].substr(at, tab == std::string::npos ? tab : tab - at));
    at = tab == std::string::npos ? tab : tab + 1;
  }
  // Guards the indexes 0 to 3 used below: species code, variety code, species name, variety name.
  ASSERT_EQ(f.size(), 4u);
  TOrderSettings s;
  // Three degrees of match: both codes known, neither known, and a known species with an unknown
  // variety.
  s.Species = {f[0], "900", f[0]};
  s.Variety = {f[1], "1", "99999"};
  // Adds the names to the settings in place, looked up by the codes, so the codes must be set
  // first and the items built afterwards.
  ReadIdentificationNames(connection.get(), s);
  // The note "(v ceníku není)" appears when nothing was found. With the species known and only the
  // variety missing, the species is named and variety 99999 remains a bare code.
  EXPECT_EQ(IdentificationItems(s),
            (std::array<std::string, 3>{"      Druh: " + f[0] + " " + f[2] + ", odrůda: " + f[1] +
                                            " " + f[3],
                                        "      Druh: 900, odrůda: 1 (v ceníku není)",
                                        "      Druh: " + f[0] + " " + f[2] + ", odrůda: 99999"}));
}

// --- The main form on the demo database --------------------------------------------

class PlanOrderForm : public ::testing::Test {
 protected:
  // The order matters: the settings files and the dialog answers must be in place before the form
  // is created and shown, because start-up already uses the settings and an unanswered dialog
  // would stop the test.
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    // File names are appended to this directly, so it has to end with a path separator.
    const std::string dir = MapFilePath(GetAppDir());
    const TestServer& server = TestServer::Get();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(MapFilePath(ChangeFileExt(ProgramFileName(), ".ini")))
        << "[LogOn]\nIP=" << server.Host << "\nUser=" << server.User
        << "\nPassword=" << server.Password << "\nSQLport=" << server.Port
        << "\nDatabase=" << FormDemo().Name() << "\n";
    // The order's settings: identification 2 of its own, 3 switched off by
    // "0", no packaging (the default), a dealer and a dressing that would
    // end a literal.
    std::ofstream(dir + "smesnast.ini")
        << "[TForm2]\ncpc_Text=63\ncst_Text=10\nmj_Text=t\npovol_Checked=True\n"
           "povol2_Checked=False\npristupc_Checked=True\npristupv_Checked=False\n"
           "ds_Text=900\nos_Text=1\nds2_Text=901\nos2_Text=7\nds3_Text=0\nos3_Text=0\n"
           "so_Text=12\ndea_Text=1\"0;1\nszn_Text=1/26\nnm_Text=Thiram \\ 'x'\n";
    RegisterMySQLDriver();
    ProgramParams() = {"/S"};
    // The handlers are shared by the whole program and outlive this fixture. They are kept here
    // for TearDown, in the order in which Saved declares its members.
    saved_ = {TEntryDialogs::MessageProc(), TEntryDialogs::ConfirmProc(),
              TEntryDialogs::InputProc(),   IdentificationProc(),
              TForm1::QuestionProc(),       TForm1::MessageProc()};
    // Information messages are marked with "i:", so a test can tell a success from a refusal in
    // the one shared list.
    TEntryDialogs::MessageProc() = [this](const std::string& text, bool info) {
      messages_.push_back((info ? "i:" : "") + text);
    };
    TForm1::MessageProc() = [this](const std::string& text) { messages_.push_back(text); };
    // The question is recorded whichever answer confirm_ gives, so tests can check its wording and
    // also that it was not asked.
    TEntryDialogs::ConfirmProc() = [this](const std::string& text) {
      questions_.push_back(text);
      return confirm_;
    };
    // The main form's own questions are answered yes and not recorded; confirm_ has no effect on
    // them.
    TForm1::QuestionProc() = [](const std::string&, const std::string&, const std::string&,
                                TQuestionDefault) { return true; };
    // Records the prompt with its proposed value in brackets, then plays the next scripted answer.
    // An exhausted script acts as a cancel, so an unexpected prompt cannot hang the test.
    TEntryDialogs::InputProc() = [this](const std::string& prompt, std::string& value) {
      prompts_.push_back(prompt + "[" + value + "]");
      if (typed_.empty()) return false;
      std::optional<std::string> next = typed_.front();
      typed_.pop_front();
      // An empty optional is a cancelled prompt, unlike an empty string, which is confirmed as
      // typed.
      if (!next) return false;
      value = *next;
      return true;
    };
    // Keeps what was offered for later checks. A negative ident_ cancels the dialog, otherwise it
    // is the index chosen.
    IdentificationProc() = [this](const std::array<std::string, 3>& items,
                                  const std::array<bool, 3>& enabled, int& index) {
      items_ = items;
      enabled_ = enabled;
      if (ident_ < 0) return false;
      index = ident_;
      return true;
    };
    app_ = new TApplication(nullptr);
    app_->Initialize();
    app_->CreateForm(form_);
    form_->Show();
    // Lets the work queued by creating and showing the form run; the assertions below check that
    // the mixture table is open before a test uses it.
    for (int i = 0; i < 3; ++i) app_->ProcessMessages();
    ASSERT_TRUE(form_->Mixtures);
    ASSERT_TRUE(form_->smes->Active());
  }
  void TearDown() override {
    // Done while the form still exists. form_ is null when SetUp stopped early, and TearDown runs
    // even then.
    if (form_) form_->ReleaseWorkstation();
    delete app_;
    // The replacements capture this fixture, so leaving them in place would let later code call
    // into a destroyed object.
    TEntryDialogs::MessageProc() = saved_.message;
    TEntryDialogs::ConfirmProc() = saved_.confirm;
    TEntryDialogs::InputProc() = saved_.input;
    IdentificationProc() = saved_.ident;
    TForm1::QuestionProc() = saved_.question;
    TForm1::MessageProc() = saved_.mainMessage;
  }
  // Enters the name and runs the load button's handler. It also requires the mixture to count as
  // saved, since plan and order refuse an unsaved one.
  void LoadMixture(const std::string& name) {
    form_->scComboBox2->SetText(name);
    form_->Mixtures->scButton2Click();
    ASSERT_EQ(form_->MixtureName, name);
    ASSERT_FALSE(form_->MixtureUnsaved);
  }
  // Returns the first entry starting with the prefix, or -1. The search begins at 1, so entry 0 is
  // not considered, and callers can treat anything not above 0 as missing.
  int CustomerIndex(const std::string& prefix) {
    TStrings* items = form_->scComboBox1->Items();
    for (int i = 1; i < items->Count(); ++i)
      if (items->Strings(i).rfind(prefix, 0) == 0) return i;
    return -1;
  }
  // Loads the customer's prices as the user does: chosen in the box, then
  // "načíst ceny".
  void ChooseCustomer(int index) {
    form_->scComboBox1->SetItemIndex(index);
    form_->scButton1Click(nullptr);
  }
  // The name must belong to a TscButton on the form, as the cast result is used directly.
  void Click(const char* button) { dynamic_cast<TscButton*>(form_->FindComponent(button))->Click(); }
  // The caption groups thousands with blanks; without them it can be given to std::stod or
  // compared with the price prompt.
  std::string RunningPrice() {
    return PriceWithoutBlanks(dynamic_cast<TLabel*>(form_->FindComponent("Label4"))->Caption());
  }

  // Filled by position in SetUp, so reordering these members means reordering that list too.
  struct Saved {
    std::function<void(const std::string&, bool)> message;
    std::function<bool(const std::string&)> confirm;
    std::function<bool(const std::string&, std::string&)> input;
    std::function<bool(const std::array<std::string, 3>&, const std::array<bool, 3>&, int&)> ident;
    std::function<bool(const std::string&, const std::string&, const std::string&,
                       TQuestionDefault)>
        question;
    std::function<void(const std::string&)> mainMessage;
  } saved_;
  TApplication* app_ = nullptr;
  TForm1* form_ = nullptr;
  std::vector<std::string> messages_, questions_, prompts_;
  // Answers for the input prompts in the order they are asked, quantity before price. nullopt
  // cancels.
  std::deque<std::optional<std::string>> typed_;
  bool confirm_ = true;
  int ident_ = 0;
  std::array<std::string, 3> items_;
  std::array<bool, 3> enabled_{};
};

TEST_F(PlanOrderForm, PlanAndOrderRowsFollowTheTemplates) {
  const std::string before = ClientValue("select count(*) from kplansmes");
  LoadMixture("Luční směs Vysočina");
  // A mixture has one row per share, so the aggregate reduces its number to a single value.
  const std::string idents =
      ClientValue("select min(idents) from ksmes where nazevs = 'Luční směs Vysočina'");
  const std::string today = FormatDateTime("yyyy-mm-dd", Date());

  // The general customer: named in the question, written as "".
  typed_ = {std::string("2.50")};
  Click("scButton5");
  ASSERT_EQ(messages_, std::vector<std::string>{"i:Směs uložena do plánu!"});
  EXPECT_EQ(questions_.back(),
            "Opravdu směs: Luční směs Vysočina pro\r\n(běžný zákazník)\r\n"
            "Ceny pro: (běžný zákazník)\r\nvložit do plánu?");
  // The unit comes from the settings file written in SetUp, and tonnes bring the three-decimal
  // proposal.
  EXPECT_EQ(prompts_.back(), "Požadované množství směsi (t):[0.000]");
  const std::string row = ClientValue(
      "select idents, mnozstvi, majitelsmesi, zarazeno, hotovo, pc from kplansmes "
      "order by id desc limit 1");
  // The price is the last column and is split off at the last tab. The rest compares as text: the
  // typed 2.50 reads back as 2.5, and the general customer as an empty string.
  EXPECT_EQ(row.substr(0, row.rfind('\t')), idents + "\t2.5\t\t" + today + "\tN");
  // Compared as numbers, since the column and the label may format the same price differently.
  EXPECT_DOUBLE_EQ(std::stod(row.substr(row.rfind('\t') + 1)), std::stod(RunningPrice()));

  // A customer whose name needs escaping, with its prices loaded.
  const int quoted = CustomerIndex("Osiva \"Zelená louka\"");
  // CustomerIndex gives -1 when the demo data lacks the customer, which must not reach the combo
  // box.
  ASSERT_GT(quoted, 0);
  ChooseCustomer(quoted);
  const std::string name = form_->scComboBox1->GetText();
  // Exponent notation passes through to the server, which stores 1e1 as 10.
  typed_ = {std::string("1e1")};
  Click("scButton5");
  EXPECT_EQ(questions_.back(), "Opravdu směs: Luční směs Vysočina pro\r\n" + name +
                                   "\r\nCeny pro: " + name + "\r\nvložit do plánu?");
  EXPECT_EQ(ClientValue("select majitelsmesi, mnozstvi from kplansmes order by id desc limit 1"),
            name + "\t10");
  EXPECT_EQ(std::stoi(ClientValue("select count(*) from kplansmes")), std::stoi(before) + 2);

  // A customer text longer than the plan's column (100): shortened in the
  // prompt (asked again while still too long or empty), the confirmation
  // names the text written, then the quantity.
  form_->scComboBox1->SetText(std::string(95, 'x') + ", 586 01 Jihlava");
  prompts_.clear();
  // The original has 95 + 16 = 111 characters, and this one 85 + 9 = 94, which fits the column.
  const std::string shortened = std::string(85, 'x') + ", Jihlava";
  // Too long again, empty, fitting, then the quantity: the first three answer the shortening
  // prompt, the fourth the next one.
  typed_ = {std::string(101, 'y'), std::string(), shortened, std::string("3")};
  Click("scButton5");
  ASSERT_EQ(prompts_.size(), 4u);
  EXPECT_EQ(prompts_[0].substr(0, prompts_[0].find('\r')),
            "Text zákazníka má 111 znaků, plán jich pojme nejvýše 100.");
  EXPECT_EQ(prompts_[1].substr(0, prompts_[1].find('\r')),
            "Text zákazníka má 101 znaků, plán jich pojme nejvýše 100.");
  EXPECT_EQ(prompts_[2].substr(prompts_[2].find('[')),
            "[" + std::string(95, 'x') + ", 586 01 Jihlava]")
      << "an empty answer is asked again with the whole text";
  EXPECT_EQ(prompts_[3], "Požadované množství směsi (t):[0.000]");
  // The two names differ on purpose. Typing into the box changed the customer but loaded no
  // prices, so the prices still belong to the customer chosen before.
  EXPECT_EQ(questions_.back(), "Opravdu směs: Luční směs Vysočina pro\r\n" + shortened +
                                   "\r\nCeny pro: " + name + "\r\nvložit do plánu?");
  EXPECT_EQ(ClientValue("select majitelsmesi, mnozstvi from kplansmes order by id desc limit 1"),
            shortened + "\t3");

  // --- The order queue: two customers of one name in two towns; the one
  // chosen is ordered for, under the chosen identification.
  {
    const int first = CustomerIndex("ZD Rozkvět");
    ASSERT_GT(first, 0);
    // Relies on the two customers of the same name standing next to each other in the list; the
    // assertion on the name below confirms it.
    const int second = first + 1;
    const std::string name = form_->scComboBox1->Items()->Strings(second);
    ASSERT_EQ(name.rfind("ZD Rozkvět", 0), 0u);
    ChooseCustomer(second);
    // The name alone would match both customers, so the town is included, in the form the list
    // shows. The order row must carry this ico and not that of the first namesake.
    const std::string ico = ClientValue(
        "select ico from adresar where concat(nazevpodni, ', ', posta) = '" + name + "'");
    ASSERT_FALSE(ico.empty());
    // Read before the click, because the order proposes this price for correction.
    const std::string price = RunningPrice();
    questions_.clear();
    messages_.clear();
    prompts_.clear();

    // The quantity and the corrected price with the Czech decimal comma.
    ident_ = 1;
    typed_ = {std::string("0,750"), std::string("123,40")};
    Click("scButton4");
    ASSERT_EQ(messages_, std::vector<std::string>{"i:Záznam v zásobníku objednávek uložen!"});
    EXPECT_EQ(questions_.back(), "Opravdu vytvořit pro\r\n" + name + "\r\nCeny pro: " + name +
                                     "\r\nzáznam v zásobníku objednávek?");
    EXPECT_EQ(items_, (std::array<std::string, 3>{"      Druh: 900, odrůda: 1 (v ceníku není)",
                                                  "      Druh: 901, odrůda: 7 (v ceníku není)",
                                                  "      Druh: 0, odrůda: 0"}));
    // The third is off because its species is "0" in the settings, although its text is still
    // listed.
    EXPECT_EQ(enabled_, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(prompts_, (std::vector<std::string>{"Objednané množství směsi (t):[0.000]",
                                                  "Korekce prodejní ceny:[" + price + "]"}));
    // Builds the expected note from the stored recipe. The separator is empty because each piece
    // already ends with ", ", and ordering by id fixes the sequence of the shares.
    const std::string note = ClientValue(
        "select concat(nazevs, '(', idents, ') - ', group_concat(concat(naz_odru, ' ', procent, "
        "'%, ') order by id separator '')) from ksmes where nazevs = 'Luční směs Vysočina' "
        "group by nazevs, idents");
    // Index 1 was chosen, hence species 901 and variety 7. The typed 0,750 and 123,40 come back as
    // 0.75 and 123.4. The client prints a backslash doubled, so the dressing shows two where one
    // is stored.
    EXPECT_EQ(ClientValue("select dealer, sezona, ico, znakdod, druh, codruda, stupen, mnozstvi, "
                          "mj, obal, sklad, moridlo, stav, pc, pozna1 from objnet "
                          "order by id desc limit 1"),
              "1\"0;1\t1/26\t" + ico +
                  "\t3\t901\t7\t\t0.75\tt\tpytle\t12\tThiram \\\\ 'x'\t0\t123.4\t" + note);
  }
}

TEST_F(PlanOrderForm, PlanAndOrderRefuseWithoutWritingAnything) {
  // Both row counts in one value, compared again at the very end, so a single stray insert
  // anywhere in this test fails it.
  const std::string counts =
      "select (select count(*) from kplansmes), (select count(*) from objnet)";
  const std::string before = ClientValue(counts);
  LoadMixture("Parková směs");
  ChooseCustomer(CustomerIndex("Agro CZ A/S"));
  // One way out of a button's dialog sequence: the answers given along the way and the messages
  // expected. An empty message list means leaving silently, as declining or cancelling does.
  struct Case {
    const char* what;
    const char* button;
    bool confirm;
    int ident;
    std::deque<std::optional<std::string>> typed;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"plan: no", "scButton5", false, 0, {}, {}},
      {"plan: cancelled", "scButton5", true, 0, {std::nullopt}, {}},
      {"plan: text",
       "scButton5",
       true,
       0,
       {std::string("dva")},
       {"Chybně vyplněné množství nebo 0! Nelze pokračovat!"}},
      {"plan: zero",
       "scButton5",
       true,
       0,
       {std::string("0.000")},
       {"Chybně vyplněné množství nebo 0! Nelze pokračovat!"}},
      {"plan: negative",
       "scButton5",
       true,
       0,
       {std::string("-120,5")},
       {"Záporné množství! Nelze pokračovat!"}},
      {"order: no", "scButton4", false, 0, {}, {}},
      {"order: no identification",
       "scButton4",
       true,
       -1,
       {},
       {"Není výběr identifikace osiva! Nelze pokračovat!"}},
      {"order: quantity with two commas",
       "scButton4",
       true,
       0,
       {std::string("1,5,0")},
       {"Chybně vyplněné množství nebo 0! Nelze pokračovat!"}},
      {"order: price cancelled", "scButton4", true, 0, {std::string("1"), std::nullopt}, {}},
      {"order: negative quantity",
       "scButton4",
       true,
       0,
       {std::string("-250,5")},
       {"Záporné množství! Nelze pokračovat!"}},
      {"order: negative price",
       "scButton4",
       true,
       0,
       {std::string("250,5"), std::string("-112,4")},
       {"Záporná cena! Nelze pokračovat!"}},
      {"order: price 0",
       "scButton4",
       true,
       0,
       {std::string("1"), std::string("0")},
       {"Chybná cena nebo 0! Nelze pokračovat!"}},
      {"order: a part of a haléř",
       "scButton4",
       true,
       0,
       {std::string("1"), std::string("49.375")},
       {kPriceDecimalsText}},
  };
  for (const Case& c : cases) {
    messages_.clear();
    confirm_ = c.confirm;
    ident_ = c.ident;
    typed_ = c.typed;
    Click(c.button);
    EXPECT_EQ(messages_, c.messages) << c.what;
    // Unused answers would mean the sequence stopped earlier than the case intends, for example at
    // the quantity when the price was to be refused.
    EXPECT_TRUE(typed_.empty()) << c.what;
  }
  // The steps below need the confirmation answered yes again, whatever the last case left.
  confirm_ = true;

  // A customer text longer than the plan's column holds (100): the prompt
  // to shorten it comes first, before any question; cancelled, nothing is
  // asked or written.
  messages_.clear();
  questions_.clear();
  prompts_.clear();
  // A single-byte character, so 101 bytes count as 101 characters, just one over the limit.
  const std::string tooLong(101, '\x9e');  // "ž"
  form_->scComboBox1->SetText(tooLong);
  typed_ = {std::nullopt};
  Click("scButton5");
  EXPECT_EQ(prompts_, std::vector<std::string>{"Text zákazníka má 101 znaků, plán jich pojme "
                                               "nejvýše 100.\r\nZkraťte ho; do plánu se zapíše "
                                               "takto:[" +
                                               tooLong + "]"});
  // The list was cleared before the click, so staying empty shows that the length is dealt with
  // ahead of the confirmation.
  EXPECT_TRUE(questions_.empty());
  EXPECT_TRUE(messages_.empty());

  // The customer: none, a typed text that names no listed customer, a
  // listed name edited after it was chosen.
  for (const std::string& text : {std::string(), std::string("Firma, která není v seznamu"),
                                  form_->scComboBox1->GetText() + " x"}) {
    messages_.clear();
    form_->scComboBox1->SetText(text);
    // Only the order is tried here: it needs a listed customer, whereas the plan accepts free
    // text, as the shortened name in the test above shows.
    Click("scButton4");
    EXPECT_EQ(messages_, std::vector<std::string>{"Neznámý zákazník! Nelze pokračovat!"}) << text;
  }

  // The mixture: a percentage changed in the mixture grid since it was
  // saved; neither the plan (the saved recipe's number) nor the order (the
  // edited shares) takes it.
  form_->scComboBox1->SetItemIndex(CustomerIndex("Agro CZ A/S"));
  form_->smes->First();
  form_->smes->Edit();
  form_->smes->FieldByName("procent")->SetAsFloat(55.5);
  // Posts the pending edit; the assertion then makes sure the change has marked the mixture as
  // unsaved.
  form_->smes->CheckBrowseMode();
  ASSERT_TRUE(form_->MixtureUnsaved);
  for (const char* button : {"scButton5", "scButton4"}) {
    messages_.clear();
    Click(button);
    EXPECT_EQ(messages_, std::vector<std::string>{"Neuložená směs! Nelze pokračovat!"});
  }
  // Loading with an empty name clears the grid, so the refusal changes from the unsaved mixture to
  // the empty one.
  form_->scComboBox2->SetText("");
  form_->Mixtures->scButton2Click();
  ASSERT_EQ(form_->smes->RecordCount(), 0);
  for (const char* button : {"scButton5", "scButton4"}) {
    messages_.clear();
    Click(button);
    EXPECT_EQ(messages_, std::vector<std::string>{"Prázdná směs! Nelze pokračovat!"});
  }
  EXPECT_EQ(ClientValue(counts), before);
}

}  // namespace
