// Offers against the demo database of the test server: the offer rows of
// one and of several mixtures (read by the mariadb client), names that
// carry quotes, backslashes and ";", two mixtures of one name, the offer
// report's pages with their letterhead and logo, the output form's PDF in
// a chosen folder (qpdf and poppler read it), its questions and errors,
// printing through the private print scheduler, and the whole offer
// dialogue of the main form on the headless screen.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <thread>

#include "app/main_form.h"
#include "app/mixture_commands.h"
#include "app/offer_builder.h"
#include "app/offer_report.h"
#include "app/output_form.h"
#include "app/price_grid.h"
#include "app/saved_mixtures.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/data/field.h"
#include "platform/gui/application.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/button.h"
#include "platform/gui/canvas.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/label.h"
#include "platform/report/band_rep.h"
#include "platform/report/preview.h"
#include "platform/report/text_printables.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "tests/export/external_tools.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_combo_box.h"
#include "ui/skin/skin_edit.h"
#include "ui/visual/vc_dir_dlg.h"
#include "util/helpers.h"

namespace {

constexpr const char* kMeadow = "Luční směs Vysočina";
constexpr const char* kPark = "Parková směs";

std::string Hex(const std::string& text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

int Count(const std::string& sql) { return std::stoi(ClientValue(sql)); }

// "1,2,...,n" from `from` to `to`.
std::string Ids(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += (out.empty() ? "" : ",") + std::to_string(i);
  return out;
}

int PdfPages(const std::string& file) {
  std::smatch m;
  const std::string info = RunCommand("pdfinfo " + ShellQuote(file)).output;
  return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

// Page `page` of a PDF as poppler draws it at `dpi`.
TBitmap PdfPage(const std::string& file, int page, int dpi, const std::string& base) {
  RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
             std::to_string(page) + " -singlefile -png " + ShellQuote(file) + " " +
             ShellQuote(base));
  TBitmap b;
  b.LoadFromFile(base + ".png");
  return b;
}

// The mean absolute difference (0..255) of 8 x 8 block averages of `a`
// and of `b` shifted left by `shift` pixels, over the part both cover.
double BlockDifference(const TBitmap& a, const TBitmap& b, int shift) {
  const int w = std::min(a.GetWidth(), b.GetWidth() - shift) / 8 * 8;
  const int h = std::min(a.GetHeight(), b.GetHeight()) / 8 * 8;
  double sum = 0;
  int blocks = 0;
  for (int by = 0; by < h; by += 8)
    for (int bx = 0; bx < w; bx += 8) {
      double da = 0, db = 0;
      for (int y = by; y < by + 8; ++y)
        for (int x = bx; x < bx + 8; ++x) {
          const TColor ca = a.GetPixel(x, y), cb = b.GetPixel(x + shift, y);
          da += GetRValue(ca) + GetGValue(ca) + GetBValue(ca);
          db += GetRValue(cb) + GetGValue(cb) + GetBValue(cb);
        }
      sum += std::abs(da - db) / (64 * 3);
      ++blocks;
    }
  return blocks ? sum / blocks : 255;
}

// The service folder of the letterhead: "vtervan.ini" and a logo.
void WriteServiceFolder(const std::string& dir) {
  std::ofstream ini(dir + "vtervan.ini");
  ini << "[TServisni]\nScEdit2_text=Osiva Vysočina, s.r.o.\n"
         "ScEdit4_text=Havlíčkova 12, 586 01 Jihlava\nScEdit5_text=IČO 25312341\n"
         "[Tservisni.scMemo1_Lines]\nCount=3\nItem0=Tel. 567 123 456\n"
         "Item1=obchod@osiva-vysocina.cz\nItem2=Česká spořitelna 1234567/0800\n";
  TBitmap logo(85, 80, pf24bit);
  logo.GetCanvas().GetBrush().SetColor(clGreen);
  logo.GetCanvas().FillRect({0, 0, 85, 80});
  logo.GetCanvas().GetBrush().SetColor(clYellow);
  logo.GetCanvas().FillRect({20, 20, 65, 60});
  logo.SaveToFile(dir + "logo.bmp");
}

class OfferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    c_ = ConnectDemo();
    // The selection the loaded mixtures take their prices from, once.
    static bool built = false;
    if (!built) BuildSelection(c_.get(), "_62", "kceny", "");
    built = true;
    DropOffer(c_.get(), "62");
    owner_ = std::make_unique<TComponent>(nullptr);
  }
  void TearDown() override {
    owner_.reset();
    if (c_) DropOffer(c_.get(), "62");
  }
  // The saved mixture loaded into the mixture table and added to the offer.
  bool Offer(const std::string& mixture, const std::string& price, const std::string& quantity,
             const std::string& unit = "kg", const std::string& name = "") {
    LoadSavedMixture(c_.get(), "_62", mixture);
    return AddMixtureToOffer(c_.get(), "62",
                             {name.empty() ? mixture : name, price, quantity, unit});
  }
  int Rows(const std::string& mixture) {
    return Count("select count(*) from ksmes where nazevs = '" + mixture + "'");
  }
  // The offer report over the report query, its footers recorded.
  TOfferReport* Report() {
    query_ = new TDbQuery(owner_.get());
    query_->SetConnection(c_.get());
    query_->SetParamCheck(false);
    query_->SQL()->Add(OfferReportSql("62"));
    query_->Open();
    auto* r = new TOfferReport(owner_.get(), query_);
    r->ServiceDir = service_.Path();
    r->RpGroup1->BeforePrint = [this, r](TObject*, bool&) {
      headers_.push_back(query_->FieldByName("nazevs")->AsString());
    };
    auto footer = r->RpBand3->BeforePrint;
    r->RpBand3->BeforePrint = [this, r, footer](TObject* s, bool& p) {
      footer(s, p);
      footers_.push_back(Trim(r->RpLabel8->Caption()) + "|" + r->RpLabel9->Caption() + "|" +
                         Trim(r->RpLabel10->Caption()));
    };
    return r;
  }
  std::unique_ptr<TDbConnection> c_;
  std::unique_ptr<TComponent> owner_;
  TDbQuery* query_ = nullptr;
  ScratchDir service_;
  std::vector<std::string> headers_, footers_;
};

TEST_F(OfferTest, MixturesFollowOneAnotherEachClosedByItsRow) {
  const int meadow = Rows(kMeadow), park = Rows(kPark);
  ASSERT_GE(meadow, 2);
  ASSERT_GE(park, 2);
  EXPECT_TRUE(Offer(kMeadow, "1234.5", "2.5"));
  EXPECT_TRUE(OfferTableExists(c_.get(), "62"));
  EXPECT_EQ(ClientValue("select group_concat(id order by id) from _62_nsmes where naz_odru <> "
                        "'konec'"),
            Ids(1, meadow));
  EXPECT_EQ(ClientValue("select id, cena, pc, naz_dru, nazevs from _62_nsmes where naz_odru = "
                        "'konec'"),
            std::to_string(meadow + 1) + "\t1234.5\t2.5\tkg\t" + kMeadow);
  EXPECT_EQ(ClientValue("select group_concat(id order by id) from _62_psmes"), Ids(1, meadow))
      << "the mixture table keeps the offer's ids";

  // "připojit": the next mixture numbers on after the closing row.
  EXPECT_FALSE(Offer(kPark, "99.9", "3", "t"));
  EXPECT_EQ(ClientValue("select group_concat(id order by id) from _62_nsmes where nazevs = '" +
                        std::string(kPark) + "' and naz_odru <> 'konec'"),
            Ids(meadow + 2, meadow + park + 1));
  EXPECT_EQ(ClientValue("select id, cena, pc, naz_dru from _62_nsmes where naz_odru = 'konec' "
                        "and nazevs = '" +
                        std::string(kPark) + "'"),
            std::to_string(meadow + park + 2) + "\t99.9\t3\tt");
  EXPECT_EQ(Count("select count(*) from _62_nsmes"), meadow + park + 2);
  // Copied whole: the seeds and shares of the saved mixtures.
  EXPECT_EQ(ClientValue("select group_concat(procent order by id) from _62_nsmes where nazevs = '" +
                        std::string(kMeadow) + "' and naz_odru <> 'konec'"),
            ClientValue("select group_concat(procent order by id) from ksmes where nazevs = '" +
                        std::string(kMeadow) + "'"));

  // In the report's order each group ends with its closing row.
  TDbQuery q(nullptr);
  q.SetConnection(c_.get());
  q.SetParamCheck(false);
  q.SQL()->Add(OfferReportSql("62"));
  q.Open();
  std::vector<std::string> order;
  for (q.First(); !q.Eof(); q.Next())
    order.push_back(q.FieldByName("nazevs")->AsString() + ":" +
                    (q.FieldByName("naz_odru")->AsString() == "konec" ? "konec" : "seed"));
  ASSERT_EQ(static_cast<int>(order.size()), meadow + park + 2);
  // "Luční ..." sorts before "Parková ..." in Czech order.
  EXPECT_EQ(order[meadow], std::string(kMeadow) + ":konec");
  EXPECT_EQ(order.back(), std::string(kPark) + ":konec");

  DropOffer(c_.get(), "62");
  EXPECT_FALSE(OfferTableExists(c_.get(), "62"));
}

// Names and units are values of the statements, not part of their text:
// quotes, backslashes, ";" and Czech letters arrive as typed, and nothing
// else runs.
TEST_F(OfferTest, NamesWithQuotesBackslashesAndSemicolonsArriveAsTyped) {
  const int saved = Count("select count(*) from ksmes");
  const std::vector<std::string> names = {
      "Směs \"Horal\" 2", "C:\\směsi\\louka", "a\"; drop table ksmes; --",
      "žluťoučký kůň ', \\\" úpěl", "konec\" or naz_odru = \"x"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    DropOffer(c_.get(), "62");
    Offer(kMeadow, "10", "1", "kg", name);
    EXPECT_EQ(ClientValue("select hex(convert(nazevs using cp1250)), naz_dru from _62_nsmes where naz_odru = 'konec'"),
              Hex(name) + "\tkg");
    EXPECT_EQ(Count("select count(*) from _62_nsmes where naz_odru = 'konec'"), 1);
  }
  EXPECT_EQ(Count("select count(*) from ksmes"), saved);
}

// Two mixtures of one name are two groups of the report, each with its
// own price and total; the later does not hide the earlier. The footer's
// figures follow from the price it prints, to the haléř and to the last
// digit however large (the preview, the PDF and the mail print this
// report): the price as the offer table holds it, the total the printed
// price times the quantity. A table holding a part of a haléř from
// elsewhere prints the price to the haléř and the total from that.
TEST_F(OfferTest, TwoMixturesOfOneNamePrintTheirOwnTotals) {
  Offer(kMeadow, "100", "2");
  Offer(kMeadow, "1234.5", "2.5", "t");
  Offer(kPark, "50", "1");
  const struct {
    const char* price;
    const char* quantity;
    const char* footer;
  } figures[] = {
      {"1.01", "3", "1.01|Celková cena za množství - 3 kg|3.03"},
      {"0.01", "0.5", "0.01|Celková cena za množství - 0.5 kg|0.01"},
      {"64.5", "0.155", "64.50|Celková cena za množství - 0.155 kg|10.00"},
      {"9999999999999.99", "10",
       "9 999 999 999 999.99|Celková cena za množství - 10 kg|99 999 999 999 999.90"},
      {"9999999999999.99", "1000000",
       "9 999 999 999 999.99|Celková cena za množství - 1000000 kg|9 999 999 999 999 990 000.00"},
      {"9999999999999.99", "999999999999.999",
       "9 999 999 999 999.99|Celková cena za množství - 999999999999.999 kg|"
       "9 999 999 999 999 980 000 000 000.00"},
      {"1.005", "3", "1.01|Celková cena za množství - 3 kg|3.03"},
  };
  // Each its own group of a name that sorts after the others.
  for (const auto& f : figures) Offer(kPark, f.price, f.quantity, "kg", "Ž");
  TOfferReport* r = Report();
  r->BandRep1->Prepare();
  ASSERT_EQ(footers_.size(), 3 + std::size(figures));
  EXPECT_EQ(std::vector<std::string>(headers_.begin(), headers_.begin() + 3),
            (std::vector<std::string>{kMeadow, kMeadow, kPark}));
  EXPECT_EQ(std::vector<std::string>(footers_.begin(), footers_.begin() + 3),
            (std::vector<std::string>{"100.00|Celková cena za množství - 2 kg|200.00",
                                      "1 234.50|Celková cena za množství - 2.5 t|3 086.25",
                                      "50.00|Celková cena za množství - 1 kg|50.00"}));
  for (std::size_t i = 0; i < std::size(figures); ++i)
    EXPECT_EQ(footers_[3 + i], figures[i].footer)
        << figures[i].price << " x " << figures[i].quantity;
}

// A two-mixture offer: the letterhead, the logo, the Czech texts and the
// totals on the page; the PDF holds what the preview shows.
TEST_F(OfferTest, TwoMixtureOfferPagesLookAsThePreviewShowsThem) {
  WriteServiceFolder(service_.Path());
  Offer(kMeadow, "1234.5", "2.5");
  Offer(kPark, "87.25", "12");
  TOfferReport* r = Report();
  r->RpMemo1->Lines()->SetText(
      "Nabídka platí 30 dní, ceny jsou bez DPH.\r\nDodání do 14 dnů od objednávky.");
  r->BandRep1->Prepare();
  EXPECT_EQ(r->RpLabel31->Caption(), "Osiva Vysočina, s.r.o.");
  EXPECT_EQ(r->RpLabel34->Caption(), "Havlíčkova 12, 586 01 Jihlava");
  EXPECT_EQ(r->RpLabel35->Caption(), "IČO 25312341");
  EXPECT_EQ(r->RpLabel37->Caption(),
            "Tel. 567 123 456 obchod@osiva-vysocina.cz Česká spořitelna 1234567/0800 ");
  EXPECT_EQ(footers_.size(), 2u);
  TRpPrinter* pages = r->BandRep1->Printer();
  ASSERT_GE(pages->PageCount(), 1);

  // The logo at 10 + 4.2, 10 + 1.1 mm, 85 x 80 screen pixels (22.5 x 21.2
  // mm): green with a yellow middle.
  const TBitmap page = TRpPrinter::RenderPage(*pages->Pages(1), 254);
  EXPECT_EQ(page.GetPixel(142 + 20, 111 + 20), clGreen);
  EXPECT_EQ(page.GetPixel(142 + 112, 111 + 106), clYellow);
  EXPECT_EQ(page.GetPixel(142 + 230, 111 + 106), clWhite) << "the logo ends at 22.5 mm";
  TRpPrinter::RenderPage(*pages->Pages(1), 100).SaveToFile(ArtifactDir() +
                                                           "offer_two_mixtures_page1.png");

  // The PDF of the output form, page by page against the preview's
  // pictures: each page is A4 (595 x 842 points) and its image fills it,
  // so poppler at 72 pixels per inch draws what the preview shows at 72.
  ScratchDir out;
  TForm6* form = new TForm6(owner_.get());
  form->ShowReport(r->BandRep1);
  EXPECT_EQ(form->RpPreview1->PageCount(), pages->PageCount());
  EXPECT_EQ(form->Label6->Caption(), std::to_string(pages->PageCount()));
  ASSERT_TRUE(form->ExportOfferPdf(OfferPdfBase(out.Path())));
  const std::string pdf = out.Path() + "nabmxv.PDF";
  const CommandResult check = RunCommand("qpdf --check " + ShellQuote(pdf));
  EXPECT_EQ(check.status, 0) << check.output;
  ASSERT_EQ(PdfPages(pdf), pages->PageCount());
  const CommandResult info = RunCommand("pdfinfo -f 1 -l " + std::to_string(pages->PageCount()) +
                                        " " + ShellQuote(pdf));
  const std::string text = info.output;
  for (int i = 1; i <= pages->PageCount(); ++i)
    EXPECT_NE(text.find("Page    " + std::to_string(i) + " size:  595 x 842 pts (A4)"),
              std::string::npos)
        << text;
  RunCommand("qpdf --qdf --object-streams=disable " + ShellQuote(pdf) + " " +
             ShellQuote(out.Path() + "plain.pdf"));
  EXPECT_NE(ReadWholeFile(out.Path() + "plain.pdf").find("595 0 0 842 0 0 cm"), std::string::npos)
      << "the page image fills the page";
  for (int i = 1; i <= pages->PageCount(); ++i) {
    const TBitmap shown = TRpPrinter::RenderPage(*pages->Pages(i), 72);
    const std::string base = out.Path() + "page";
    RunCommand("pdftoppm -r 72 -f " + std::to_string(i) + " -l " + std::to_string(i) +
               " -singlefile -png " + ShellQuote(pdf) + " " + ShellQuote(base));
    TBitmap held;
    held.LoadFromFile(base + ".png");
    EXPECT_EQ(held.GetWidth(), shown.GetWidth()) << "page " << i;
    EXPECT_EQ(held.GetHeight(), shown.GetHeight()) << "page " << i;
    const double same = BlockDifference(shown, held, 0);
    EXPECT_LT(same, 3.0) << "page " << i;
    EXPECT_GT(BlockDifference(shown, held, 24), 2 * same) << "the comparison sees a shift";
    if (i == 1) held.SaveToFile(ArtifactDir() + "offer_pdf_a4_page1.png");
  }
  EXPECT_EQ(form->RpPreview1->Printer(), pages) << "the preview shows the offer again";
}

// The letterhead's further lines, long enough to wrap to three lines in
// their label (the register entry, then the bank and the web address):
// all three are on the page, the last one whole, above the title.
TEST_F(OfferTest, LetterheadShowsEveryLineOfTheCompanysText) {
  std::ofstream(service_.Path() + "vtervan.ini")
      << "[TServisni]\nScEdit2_text=Osiva Vysočina s.r.o.\n"
         "[Tservisni.scMemo1_Lines]\nCount=2\n"
         "Item0=Zapsáno v obchodním rejstříku vedeném Krajským soudem v Hradci Králové, "
         "oddíl C, vložka 4711.\n"
         "Item1=Bankovní spojení: Komerční banka, č. ú. 123456789/0100, "
         "www.osiva-vysocina.example\n";
  Offer(kMeadow, "1234.5", "2.5");
  TOfferReport* r = Report();
  r->BandRep1->Prepare();
  TRpPrinter* pages = r->BandRep1->Printer();
  ASSERT_GE(pages->PageCount(), 1);
  // 10 pixels a millimetre; the page's margin is 10 mm. The label's text
  // starts 15.1 mm down the letterhead; the title starts at 32.8 mm.
  const TBitmap page = TRpPrinter::RenderPage(*pages->Pages(1), 254);
  auto inkInRows = [&](int from, int to) {
    std::vector<int> rows;
    for (int y = from; y < to; ++y)
      for (int x = 841; x < 1980; ++x) {
        const TColor c = page.GetPixel(x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) {
          rows.push_back(y);
          break;
        }
      }
    return rows;
  };
  // (Rows above the title's accents, which reach up to about 42 mm.)
  const std::vector<int> rows = inkInRows(251, 415);
  ASSERT_FALSE(rows.empty());
  // Two lines of 7 points take about 6 mm: the third one's ink is below
  // them, and it ends whole, blank rows under it.
  EXPECT_GT(rows.back(), 251 + 70) << "rows " << rows.front() << ".." << rows.back();
  EXPECT_LT(rows.back(), 405);
  EXPECT_TRUE(inkInRows(rows.back() + 1, rows.back() + 8).empty());
  TRpPrinter::RenderPage(*pages->Pages(1), 100).SaveToFile(ArtifactDir() +
                                                           "offer_letterhead_page1.png");
}

// "do složky": a PDF that qpdf accepts, a question before an existing file
// is replaced, and a folder that cannot be written says so in Czech with
// no success.
TEST_F(OfferTest, PdfIntoAFolderAsksBeforeReplacingAndSaysFailures) {
  EXPECT_EQ(OfferPdfBase("/x/y/"), "/x/y/nabmxv");
  EXPECT_EQ(OfferPdfBase("/x/y"), "/x/y/nabmxv");
  Offer(kPark, "87.25", "12");
  TOfferReport* r = Report();
  r->BandRep1->Prepare();
  TForm6* form = new TForm6(owner_.get());
  form->ShowReport(r->BandRep1);

  ScratchDir out;
  std::string chosen = out.Path();
  std::vector<std::string> messages, questions;
  bool answer = false;
  auto saved = std::make_tuple(TForm6::MessageProc(), TForm6::QuestionProc(), TForm6::FolderProc());
  TForm6::MessageProc() = [&](const std::string& text, bool info) {
    messages.push_back((info ? "i:" : "e:") + text);
  };
  TForm6::QuestionProc() = [&](const std::string& text, const std::string&, const std::string&) {
    questions.push_back(text);
    return answer;
  };
  TForm6::FolderProc() = [&](std::string& folder) {
    folder = chosen;
    return true;
  };
  SetShowErrorProc([&](const std::string&, const std::string& text) {
    messages.push_back("x:" + text);
  });

  form->scButton3Click();
  const std::string pdf = out.Path() + "nabmxv.PDF";
  EXPECT_EQ(messages, std::vector<std::string>{"i:Nabídka úspěšně uložena do nabmxv.PDF!"});
  EXPECT_TRUE(questions.empty());
  const CommandResult check = RunCommand("qpdf --check " + ShellQuote(pdf));
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(form->VcDirDlg1->Path, chosen);

  // The file is there: "storno" keeps it as it was.
  std::ofstream(pdf, std::ios::trunc) << "an earlier offer";
  messages.clear();
  form->scButton3Click();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("nabmxv.PDF"), std::string::npos) << questions[0];
  EXPECT_NE(questions[0].find("již existuje"), std::string::npos) << questions[0];
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(ReadWholeFile(pdf), "an earlier offer");
  // "přepsat" replaces it.
  answer = true;
  form->scButton3Click();
  EXPECT_EQ(messages, std::vector<std::string>{"i:Nabídka úspěšně uložena do nabmxv.PDF!"});
  EXPECT_EQ(RunCommand("qpdf --check " + ShellQuote(pdf)).status, 0);

  // A folder without write permission (for root, who may write anywhere
  // else, the process folder): a Czech error, no success, no file.
  ScratchDir locked;
  chmod(locked.Path().c_str(), 0555);
  chosen = geteuid() == 0 ? "/proc/" : locked.Path();
  messages.clear();
  questions.clear();
  form->scButton3Click();
  chmod(locked.Path().c_str(), 0755);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].rfind("e:Nabídku nelze uložit do složky", 0) == 0 ||
              messages[0].rfind("x:Chyba při exportu tisku", 0) == 0)
      << messages[0];
  EXPECT_FALSE(FileExists(chosen + "nabmxv.PDF"));
  EXPECT_TRUE(questions.empty());

  SetShowErrorProc(nullptr);
  std::tie(TForm6::MessageProc(), TForm6::QuestionProc(), TForm6::FolderProc()) = saved;
}

// Printing through the private print scheduler: three copies print three,
// and the report's own copy count is 1 again afterwards; the job's PDF
// holds the preview's pages.
TEST_F(OfferTest, ThreeCopiesPrintThreeAndTheCountGoesBackToOne) {
  const char* queue = std::getenv("MX_TEST_CUPS_QUEUE");
  const char* output = std::getenv("MX_TEST_CUPS_OUTPUT");
  if (!queue || !output || !std::getenv("CUPS_SERVER")) {
    if (std::getenv("MX_TEST_REQUIRE_CUPS")) FAIL() << "no private CUPS queue";
    GTEST_SKIP() << "no private CUPS queue (scripts/cups-server starts one)";
  }
  Offer(kMeadow, "1234.5", "2.5");
  Offer(kPark, "87.25", "12");
  TOfferReport* r = Report();
  r->BandRep1->Prepare();
  TForm6* form = new TForm6(owner_.get());
  form->ShowReport(r->BandRep1);
  std::vector<std::string> messages;
  auto saved = TForm6::MessageProc();
  TForm6::MessageProc() = [&](const std::string& text, bool) { messages.push_back(text); };

  std::filesystem::remove(output);
  form->scComboBox1->SetItemIndex(-1);
  form->Button2Click();
  EXPECT_EQ(messages, std::vector<std::string>{"Není vybrána tiskárna pro výstup!"});
  EXPECT_FALSE(std::filesystem::exists(output));

  const int index = form->scComboBox1->Items()->IndexOf(queue);
  ASSERT_GE(index, 0) << "the test queue is in the printer box";
  form->scComboBox1->SetItemIndex(index);
  form->pocvt->SetText("3");
  messages.clear();
  form->Button2Click();
  EXPECT_TRUE(messages.empty()) << messages[0];
  EXPECT_EQ(r->BandRep1->Printer()->Copies(), 1);
  const int pages = r->BandRep1->Printer()->PageCount();
  int printed = -1;
  for (int i = 0; i < 300 && printed != 3 * pages; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (std::filesystem::exists(output)) printed = PdfPages(output);
  }
  EXPECT_EQ(printed, 3 * pages);
  ScratchDir out;
  const TBitmap shown = TRpPrinter::RenderPage(*r->BandRep1->Printer()->Pages(1), 72);
  EXPECT_LT(BlockDifference(shown, PdfPage(output, 1, 72, out.Path() + "p1"), 0), 3.0);
  EXPECT_LT(BlockDifference(shown, PdfPage(output, 1 + pages, 72, out.Path() + "p2"), 0), 3.0)
      << "the second copy starts with page 1";
  TForm6::MessageProc() = saved;
}

// A print queue that refuses jobs (cupsreject): the program says in Czech
// that the print failed, and its detail gives the print scheduler's reason
// in Czech with the name of its status, not the report engine's English.
TEST_F(OfferTest, ARefusingQueueIsSaidInCzechWithTheSchedulersReason) {
  const char* queue = std::getenv("MX_TEST_CUPS_QUEUE");
  if (!queue || !std::getenv("CUPS_SERVER")) {
    if (std::getenv("MX_TEST_REQUIRE_CUPS")) FAIL() << "no private CUPS queue";
    GTEST_SKIP() << "no private CUPS queue (scripts/cups-server starts one)";
  }
  Offer(kMeadow, "1234.5", "2.5");
  TOfferReport* r = Report();
  r->BandRep1->Prepare();
  TForm6* form = new TForm6(owner_.get());
  form->ShowReport(r->BandRep1);
  std::vector<std::string> messages;
  auto saved = TForm6::MessageProc();
  TForm6::MessageProc() = [&](const std::string& text, bool) { messages.push_back(text); };
  const int index = form->scComboBox1->Items()->IndexOf(queue);
  ASSERT_GE(index, 0) << "the test queue is in the printer box";
  form->scComboBox1->SetItemIndex(index);
  const std::string name = ShellQuote(queue);
  ASSERT_EQ(RunCommand("cupsreject " + name).status, 0);
  form->Button2Click();
  RunCommand("cupsaccept " + name);
  TForm6::MessageProc() = saved;
  ASSERT_EQ(messages.size(), 1u);
  const std::string& said = messages[0];
  EXPECT_EQ(said.rfind("Tisk se nezdařil: tiskárna nebo tisková služba úlohu nepřijala.", 0), 0u)
      << said;
  const std::string detail =
      "Podrobnosti: Tiskovou úlohu pro tiskárnu \"" + std::string(queue) +
      "\" nelze založit: tiskárna nepřijímá tiskové úlohy (server-error-not-accepting-jobs).";
  EXPECT_NE(said.find(detail), std::string::npos) << said;
  for (const char* english : {"Cannot", "Destination", "accepting jobs"})
    EXPECT_EQ(said.find(english), std::string::npos) << said;
}

// The offer dialogue of the main form, started as the program starts it,
// with every question answered by the test.
class OfferDialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    const std::string dir = MapFilePath(GetAppDir());
    const TestServer& server = TestServer::Get();
    std::ofstream(MapFilePath(ChangeFileExt(ProgramFileName(), ".ini"))) << "[LogOn]\nIP=" << server.Host << "\nUser=" << server.User
                                    << "\nPassword=" << server.Password
                                    << "\nSQLport=" << server.Port
                                    << "\nDatabase=" << FormDemo().Name() << "\n";
    std::filesystem::remove(dir + "../tervan05.ini");
    // No unit in the settings: offers are in "kg", as the prices are.
    std::ofstream(dir + "smesnast.ini")
        << "[TForm2]\ncpc_Text=63\ncst_Text=17\npovol_Checked=False\n"
           "povol2_Checked=False\npristupc_Checked=True\npristupv_Checked=False\n";
    RegisterMySQLDriver();
    ProgramParams() = {"/S"};
    saved_ = std::make_tuple(TForm1::MessageProc(), TForm1::QuestionProc(),
                             TOfferBuilder::InputProc(), TOfferBuilder::ExtraTextProc(),
                             TOfferBuilder::ChoiceProc());
    TForm1::MessageProc() = [this](const std::string& text) { messages_.push_back(text); };
    TForm1::QuestionProc() = [this](const std::string& text, const std::string&, const std::string&,
                                    TQuestionDefault) {
      asked_.push_back(text);
      if (answers_.empty()) return false;
      const bool a = answers_.front();
      answers_.pop_front();
      return a;
    };
    TOfferBuilder::InputProc() = [this](const std::string& prompt, std::string& value) {
      asked_.push_back(prompt + "[" + value + "]");
      if (typed_.empty()) return false;
      value = typed_.front();
      typed_.pop_front();
      return true;
    };
    TOfferBuilder::ExtraTextProc() = [this](std::string& text) {
      if (extra_.empty()) return false;
      text = extra_;
      return true;
    };
    TOfferBuilder::ChoiceProc() = [this](const std::string& text,
                                         const std::vector<std::string>& buttons) {
      asked_.push_back(text + "[" + buttons[0] + "/" + buttons[1] + "/" + buttons[2] + "]");
      return choice_;
    };
    app_ = new TApplication(nullptr);
    app_->Initialize();
    app_->CreateForm(form_);
    form_->Show();
    for (int i = 0; i < 3; ++i) app_->ProcessMessages();
    ASSERT_TRUE(form_->Offers);
    messages_.clear();  // the start-up's own (a price lock held elsewhere)
    RunStatement(form_->Zmysqldatabase1, "drop table if exists _63_nsmes");
  }
  void TearDown() override {
    if (form_) form_->ReleaseWorkstation();
    delete app_;
    std::tie(TForm1::MessageProc(), TForm1::QuestionProc(), TOfferBuilder::InputProc(),
             TOfferBuilder::ExtraTextProc(), TOfferBuilder::ChoiceProc()) = saved_;
  }
  void Load(const std::string& name) {
    dynamic_cast<TscComboBox*>(form_->FindComponent("scComboBox2"))->SetText(name);
    answers_ = {true};
    form_->Mixtures->scButton2Click();
    asked_.clear();
  }
  TscButton* ShowOffer() { return dynamic_cast<TscButton*>(form_->FindComponent("scButton11")); }

  TApplication* app_ = nullptr;
  TForm1* form_ = nullptr;
  std::vector<std::string> messages_, asked_;
  std::deque<bool> answers_;
  std::deque<std::string> typed_;
  std::string extra_;
  int choice_ = 2;
  std::tuple<std::function<void(const std::string&)>,
             std::function<bool(const std::string&, const std::string&, const std::string&,
                                TQuestionDefault)>,
             std::function<bool(const std::string&, std::string&)>,
             std::function<bool(std::string&)>,
             std::function<int(const std::string&, const std::vector<std::string>&)>>
      saved_;
};

TEST_F(OfferDialogueTest, RefusalsThenTwoMixturesCollectedPreviewedAndDeleted) {
  TOfferBuilder& b = *form_->Offers;
  // Refusals, each with its message and nothing written.
  Load("");
  b.scButton7Click();
  Load(kMeadow);
  form_->scComboBox1->SetText("");
  b.scButton7Click();
  form_->scComboBox1->SetText("Zemědělská společnost Vysočina a.s., Jihlava");
  answers_ = {true};
  typed_ = {"0"};
  b.scButton7Click();
  answers_ = {true};
  typed_ = {"2,5,0"};
  b.scButton7Click();
  answers_ = {true};
  typed_ = {"-2,5"};
  b.scButton7Click();
  answers_ = {true};
  typed_ = {"2.5", "abc"};
  b.scButton7Click();
  // A price is whole haléře below 10^13, never rounded.
  for (const char* price : {"49,375", "10000000000000"}) {
    answers_ = {true};
    typed_ = {"2.5", price};
    b.scButton7Click();
  }
  EXPECT_EQ(messages_,
            (std::vector<std::string>{
                "Prázdná směs! Nelze pokračovat!", "Neznámý zákazník! Nelze pokračovat!",
                "Chybně vyplněné množství nebo 0! Nelze pokračovat!",
                "Chybně vyplněné množství nebo 0! Nelze pokračovat!",
                "Záporné množství! Nelze pokračovat!", "Chybná cena nebo 0! Nelze pokračovat!",
                kPriceDecimalsText, kPriceTooLargeText}));
  EXPECT_EQ(asked_[0], "Opravdu vytvořit pro\r\nZemědělská společnost Vysočina a.s., "
                       "Jihlava\r\n" +
                           form_->Label6->Caption() + "\r\nnabídku kalkulace směsi?");
  EXPECT_EQ(asked_[1], "Objednané množství směsi (kg):[1]") << "kg without a unit set";
  const std::string running = dynamic_cast<TLabel*>(form_->FindComponent("Label4"))->Caption();
  EXPECT_EQ(asked_.back(), "Korekce prodejní ceny:[" + ReplaceAllText(running, " ", "") + "]");
  EXPECT_FALSE(FormDemo().Run("show tables like '\\_63\\_nsmes'").size());
  EXPECT_FALSE(ShowOffer()->Enabled());

  // "připojit": the rows wait in the offer table; the extra text cancelled.
  // The quantity and the price typed with the Czech decimal comma.
  messages_.clear();
  asked_.clear();
  answers_ = {true};
  typed_ = {"250,5", "1 234,5"};
  choice_ = 0;
  b.scButton7Click();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(asked_.back(), "Připojit k následujicí nabídce?[připojit/tisk nabídky/storno]");
  EXPECT_TRUE(ShowOffer()->Enabled());
  EXPECT_EQ(ClientValue("select pc, cena, naz_dru from _63_nsmes where naz_odru = 'konec'"),
            "250.5\t1234.5\tkg");
  EXPECT_EQ(b.ExtraText, "");

  // "tisk nabídky" with the second mixture: previewed in the output form,
  // its PDF written from there, the form closed; no XLS; the offer kept.
  Load(kPark);
  answers_ = {true, false, false};
  typed_ = {"12", "87.25"};
  extra_ = "Platnost nabídky 30 dní.\r\nCeny bez DPH; \"dodání\" zdarma.";
  choice_ = 1;
  ScratchDir out;
  bool previewed = false;
  auto preview = b.TBandReport1->BandRep1->OnPreview;
  b.TBandReport1->BandRep1->OnPreview = [&](TObject* s) {
    preview(s);
    previewed = true;
    TForm6* form = b.OutputForm();
    EXPECT_TRUE(form->Showing());
    EXPECT_EQ(form->Tag(), 1);
    EXPECT_EQ(form->OfferCustomer, "Zemědělská společnost Vysočina a.s., Jihlava");
    EXPECT_EQ(form->OfferPcNumber, "63");
    EXPECT_EQ(form->OfferCostCentre, "17");
    EXPECT_EQ(form->Label4->Caption(), "1");
    EXPECT_EQ(b.TBandReport1->RpMemo1->Lines()->Count(), 2);
    EXPECT_TRUE(form->ExportOfferPdf(OfferPdfBase(out.Path())));
    form->Close();
  };
  bool xls = false;
  b.OnExportXls = [&] { xls = true; };
  b.scButton7Click();
  EXPECT_TRUE(previewed);
  EXPECT_FALSE(xls);
  EXPECT_EQ(asked_.end()[-2], "Uložit nabídku do souboru XLS?");
  EXPECT_EQ(asked_.back(), "Smazat uloženou aktuelní nabídku?");
  EXPECT_EQ(RunCommand("qpdf --check " + ShellQuote(out.Path() + "nabmxv.PDF")).status, 0);
  EXPECT_FALSE(b.tiskn->Active()) << "closed after the preview";
  EXPECT_EQ(Count("select count(*) from _63_nsmes where naz_odru = 'konec'"), 2);
  EXPECT_TRUE(ShowOffer()->Enabled());

  // "v nabídce": shown again, then deleted.
  previewed = false;
  answers_ = {true};
  b.TBandReport1->BandRep1->OnPreview = [&](TObject* s) {
    preview(s);
    previewed = true;
    b.OutputForm()->Close();
  };
  ShowOffer()->Click();
  EXPECT_TRUE(previewed);
  EXPECT_TRUE(FormDemo().Run("show tables like '\\_63\\_nsmes'").empty());
  EXPECT_FALSE(ShowOffer()->Enabled());
}

}  // namespace
