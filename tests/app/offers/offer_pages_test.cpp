// The offer report prints every name and figure whole: the letterhead
// inside the page and above the title, the mixture's name above the column
// titles, each field
// of a seed line inside its own column, the prices of the footer apart,
// and the extra text inside its box. Each text is looked at alone on the
// page (the other texts of the report switched off), at 600 pixels per
// inch: where its ink lies, and whether it has as many pieces of ink as the
// same text drawn large on a canvas of its own (a letter or digit cut off,
// or cut through, or run into another, changes the count).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/offer_builder.h"
#include "app/offer_report.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/report/band.h"
#include "platform/report/band_rep.h"
#include "platform/report/text_printables.h"
#include "tests/app/main_form/form_support.h"
#include "tests/export/external_tools.h"
#include "tests/platform/report/report_fixtures.h"

namespace {

constexpr int kDpi = 600;
double Px(double mm) { return mm * kDpi / 25.4; }

// A text of the report and the part of the page that is its own, in mm on
// the page.
struct Own {
  std::string what;  // the control's name, its field or its caption
  std::string text;  // what it prints
  double left, right, top, bottom;
};

class OfferPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    c_ = ConnectDemo();
    DropOffer(c_.get(), "66");
    RunStatement(c_.get(), "create table _66_nsmes select * from ksmes limit 1, 0");
    owner_ = std::make_unique<TComponent>(nullptr);
  }
  void TearDown() override {
    owner_.reset();
    if (c_) DropOffer(c_.get(), "66");
  }
  // A row of the offer table.
  void Row(int id, const std::string& druh, const std::string& odruda, const std::string& stupen,
           const std::string& procent, const std::string& cena, const std::string& pc,
           const std::string& mixture) {
    RunStatement(c_.get(),
                 "insert into _66_nsmes (id, naz_dru, naz_odru, stupen, procent, cena, pc, nazevs) "
                 "values (:id, :dru, :odru, :stupen, :procent, :cena, :pc, :nazevs)",
                 {{"id", std::to_string(id)},
                  {"dru", druh},
                  {"odru", odruda},
                  {"stupen", stupen},
                  {"procent", procent},
                  {"cena", cena},
                  {"pc", pc},
                  {"nazevs", mixture}});
  }
  TOfferReport* Report() {
    auto* query = new TDbQuery(owner_.get());
    query->SetConnection(c_.get());
    query->SetParamCheck(false);
    query->SQL()->Add(OfferReportSql("66"));
    query->Open();
    auto* r = new TOfferReport(owner_.get(), query);
    r->ServiceDir = service_.Path();
    return r;
  }
  // The text printable of the report that prints `what`.
  static TRpCustomText* Find(TOfferReport* r, const std::string& what) {
    for (int i = 0; i < r->ComponentCount(); ++i) {
      auto* text = dynamic_cast<TRpCustomText*>(r->Components(i));
      auto* field = dynamic_cast<TRpDBText*>(text);
      auto* label = dynamic_cast<TRpLabel*>(text);
      if (text && (text->Name() == what || (field && field->DataField() == what) ||
                   (label && text->Name().empty() && label->Caption() == what)))
        return text;
    }
    return nullptr;
  }
  // Each text alone on page 1 (nothing else of the report prints): inside
  // its own part of the page, whole, and apart from every other one of its
  // line. The page as printed is kept as an artifact.
  void ExpectWholeAndApart(TOfferReport* r, const std::vector<Own>& texts,
                           const std::string& artifact) {
    std::vector<InkArea> inks;
    for (const Own& own : texts) {
      SCOPED_TRACE(own.what + " \"" + own.text + "\"");
      TRpCustomText* text = Find(r, own.what);
      ASSERT_NE(text, nullptr);
      std::vector<TRpPrintable*> off;
      for (int i = 0; i < r->ComponentCount(); ++i) {
        auto* other = dynamic_cast<TRpPrintable*>(r->Components(i));
        if (other && other != text && other->Enabled()) {
          off.push_back(other);
          other->SetEnabled(false);
        }
      }
      r->BandRep1->Prepare();
      for (TRpPrintable* p : off) p->SetEnabled(true);
      ASSERT_EQ(r->BandRep1->Printer()->PageCount(), 1);
      // The whole width of the sheet, a little above and below the text's
      // part: whatever of it lies beyond shows.
      const double above = 2.0, below = 2.0;
      const InkArea ink = InkAreaOf(RenderRegion(*r->BandRep1->Printer()->Pages(1), kDpi, 0,
                                                 own.top - above, 210, own.bottom + below));
      ASSERT_TRUE(ink.Any());
      EXPECT_GE(ink.left, Px(own.left) - 1) << "ink left of its own part";
      EXPECT_LE(ink.right, Px(own.right)) << "ink right of its own part";
      EXPECT_GE(ink.top, Px(above) - 1) << "ink above its own part";
      EXPECT_LE(ink.bottom, Px(above + own.bottom - own.top)) << "ink below its own part";
      EXPECT_EQ(ink.pieces, WholePieces(own.text, text->PrintFont())) << "not whole";
      inks.push_back(ink);
    }
    r->BandRep1->Prepare();
    TRpPrinter::RenderPage(*r->BandRep1->Printer()->Pages(1), 150)
        .SaveToFile(ArtifactDir() + artifact + ".png");
    // Apart: no two texts' ink boxes of one line meet.
    for (std::size_t i = 0; i < inks.size(); ++i)
      for (std::size_t j = i + 1; j < inks.size(); ++j)
        if (texts[i].top == texts[j].top) {
          EXPECT_TRUE(inks[i].right < inks[j].left || inks[j].right < inks[i].left)
              << texts[i].what << " and " << texts[j].what << " overprint";
        }
  }
  std::unique_ptr<TDbConnection> c_;
  std::unique_ptr<TComponent> owner_;
  ScratchDir service_;
};

// The page's printable part runs from 10 to 200 mm across and from 10 mm
// down. The letterhead is 47.1 mm high; each mixture has a header of 18.5
// mm (its name from 2.6 mm, the column titles from 11.6 mm), its seed lines
// of 5.3 mm and a footer of 14.6 mm (its lines from 1.3 and 6.6 mm); the
// summary's extra text lies from 2.6 mm of it, 24.1 mm high, the time of
// printing from 31.0 mm. A text's own part reaches from a little above its
// top (the accents of capitals) to where the next text's accents begin.
// Across, each field of a seed line reaches to the next one's column; the
// footer's figures end at 175.4 mm in the column from 111.4 mm, and the
// texts before them end left of it. The mixtures have one seed line each,
// so that a field looked at alone shows nothing else near it.
TEST_F(OfferPagesTest, EveryNameAndFigureOfTheOfferPrintsWholeInItsOwnPlace) {
  const std::string company = "Zemědělské obchodní družstvo Žďár nad Sázavou a Velké Meziříčí",
                    street = "Novoměstská 1234/56, Žďár nad Sázavou 1, PSČ 591 01, Česká republika",
                    register_ =
                        "IČO 25312341, DIČ CZ25312341, zapsáno v obchodním rejstříku C 4711";
  // The further lines, more than the label's five at 7 pt.
  const std::vector<std::string> further = {
      "Zapsáno v obchodním rejstříku vedeném Krajským soudem v Brně, oddíl C, vložka 47111. "
      "Provozovna: Průmyslová 1234, 591 01 Žďár nad Sázavou, sklad Velké Meziříčí.",
      "Bankovní spojení: Komerční banka, a.s., č. ú. 123456789/0100, IBAN CZ65 0100 0000 0001 "
      "2345 6789, BIC KOMBCZPPXXX; Česká spořitelna, a.s., č. ú. 987654321/0800.",
      "Tel. +420 566 123 456, +420 602 987 654, e-mail obchod@osiva-zdar.example, "
      "objednavky@osiva-zdar.example, www.osiva-zdar.example. Prodejní doba pondělí až pátek "
      "od 7.00 do 15.30 hodin, v sezóně i v sobotu od 7.00 do 12.00 hodin."};
  std::ofstream ini(service_.Path() + "vtervan.ini");
  ini << "[TServisni]\nScEdit2_text=" << company << "\nScEdit4_text=" << street
      << "\nScEdit5_text=" << register_ << "\n[Tservisni.scMemo1_Lines]\nCount=3\n";
  for (std::size_t i = 0; i < further.size(); ++i) ini << "Item" << i << "=" << further[i] << "\n";
  ini.close();
  // Names as long as their columns in the tables take (the mixture's 60
  // characters, the seed's 40 and 4), wide letters among them; the share
  // and the price at the top of what the grid takes.
  const std::string meadow = "MNOHOLETÁ WESTERWOLDSKÁ MĚŠŤANSKÁ MOHUTNÁ SMĚS ŽĎÁRSKÁ MWMWM";
  const std::string druh1 = "Jílek mnohokvětý jednoletý westerwoldský";
  const std::string odruda1 = "Žďárský ležák mimořádně odolný poléhání";
  const std::string druh2 = "MÁČKA ŠVÉDSKÁ MNOHOLETÁ MOHUTNÁ WWWWWWWW";
  const std::string odruda2 = "Mohutná mnoholetá moravská Žďárská Maxim";
  Row(1, druh1, odruda1, "C2", "100", "0", "0", meadow);
  Row(2, "kg", "konec", "", "0", "9999999999999.99", "123456789012.345", meadow);
  Row(3, druh2, odruda2, "WWWW", "12345678.9", "0", "0", "PARKOVÁ SMĚS");
  Row(4, "t", "konec", "", "0", "87.25", "12", "PARKOVÁ SMĚS");
  TOfferReport* r = Report();
  const std::string extra =
      "Nabídka platí třicet dní od data vystavení, ceny jsou uvedeny bez daně z přidané "
      "hodnoty a bez nákladů na dopravu. Dodání do čtrnácti dnů od závazné objednávky, osivo "
      "je dodáváno v pytlích po deseti, dvaceti nebo pětadvaceti kilogramech, na paletách "
      "nebo ve vacích. Směs je namíchána podle přání zákazníka z osiv certifikovaných "
      "Ústředním kontrolním a zkušebním ústavem zemědělským; složení lze upravit, cena se pak "
      "přepočítá. Platební podmínky: splatnost čtrnáct dní, při platbě předem sleva "
      "dvě procenta z ceny směsi. Reklamace vad přijímáme písemně do třiceti dnů od převzetí "
      "zboží, vzorky každé dodávky uchováváme po dobu jednoho roku.";
  r->RpMemo1->Lines()->SetText(extra);
  // The first mixture's footer: the largest price, a long quantity, their
  // total.
  std::string price, quantity, total;
  r->RpBand3->BeforePrint = [r, &price, &quantity, &total, footer = r->RpBand3->BeforePrint](
                                TObject* sender, bool& print) {
    footer(sender, print);
    if (!price.empty()) return;
    price = r->RpLabel8->Caption();
    quantity = r->RpLabel9->Caption();
    total = r->RpLabel10->Caption();
  };
  r->BandRep1->Prepare();
  ASSERT_NE(quantity.find(" - 123456789012.345 kg"), std::string::npos) << quantity;

  const double head = 10 + 47.1, line1 = head + 18.5, foot = line1 + 5.3,
               line2 = foot + 14.6 + 18.5, summary = line2 + 5.3 + 14.6;
  auto letterhead = [](const char* name, const std::string& text, double top, double next) {
    return Own{name, text, 10 + 74.1, 200, 10 + top - 1.0, 10 + next - 0.6};
  };
  auto seed = [](const char* field, const std::string& text, double left, double right,
                 double top) {
    return Own{field, text, 10 + left, 10 + right, top - 0.8, top + 4.7};
  };
  auto footer = [foot](const char* what, const std::string& text, double left, double right,
                       int line) {
    return line == 1 ? Own{what, text, 10 + left, 10 + right, foot + 1.3 - 1.0, foot + 6.6 - 1.0}
                     : Own{what, text, 10 + left, 10 + right, foot + 6.6 - 1.0, foot + 14.6};
  };
  ExpectWholeAndApart(
      r,
      {letterhead("RpLabel31", company, 0, 6.6), letterhead("RpLabel34", street, 6.6, 10.8),
       letterhead("RpLabel35", register_, 10.8, 15.1),
       Own{"RpLabel37", further[0] + " " + further[1] + " " + further[2] + " ", 10 + 74.1, 200,
           10 + 15.1 - 0.6, 10 + 15.1 + 17.0},
       Own{"RpDBText5", meadow, 10 + 5.3, 200, head + 2.6 - 1.0, head + 11.6 - 0.8},
       seed("naz_dru", druh1, 14.6, 70.1, line1), seed("naz_odru", odruda1, 70.1, 113.8, line1),
       seed("stupen", "C2", 113.8, 134.8, line1), seed("procent", "100.00", 134.8, 172.0, line1),
       seed("naz_dru", druh2, 14.6, 70.1, line2), seed("naz_odru", odruda2, 70.1, 113.8, line2),
       seed("stupen", "WWWW", 113.8, 134.8, line2),
       seed("procent", "12345678.90", 134.8, 172.0, line2), seed("%", "%", 172.0, 200, line2),
       footer("Cena směsi za jednotku", "Cena směsi za jednotku", 5.3, 111.4, 1),
       footer("RpLabel8", price, 111.4, 175.4, 1), footer("RpLabel9", quantity, 5.3, 111.4, 2),
       footer("RpLabel10", total, 111.4, 175.4, 2),
       Own{"RpMemo1", extra, 10 + 5.3, 10 + 5.3 + 169.6, summary + 2.6 - 0.8,
           summary + 2.6 + 24.1}},
      "offer_whole");
}

}  // namespace
