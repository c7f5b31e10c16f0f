// An offer of 20 mixtures of 17 seeds each, about two mixtures a page: 10 A4
// pages.
//   BM_BuildOffer       the offer rows: the 20 mixtures added one after
//                       another to an empty offer table (ids numbered on,
//                       closing rows written)
//   BM_OfferReport      the offer report run over the report query into
//                       its 10 page pictures
//   BM_OfferToPdf       the output form's PDF of the offer: the pages
//                       played at 300 pixels per inch, made 8-bit and
//                       written as Flate images
//   BM_RenderPages      the peer of the export's first part: the report
//                       engine alone playing the same 10 pictures at 300
//                       pixels per inch
//   BM_PdfWriterAlone   the peer of its second part: the PDF writer alone
//                       writing the same 10 page bitmaps, already 8-bit
// Pages (or mixtures, for BM_BuildOffer) per second are reported as items
// per second. The server is the one named by MX_TEST_DB_HOST,
// MX_TEST_DB_PORT, MX_TEST_DB_USER and MX_TEST_DB_PASSWORD; the database
// mxb_offers is made on the first run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/offer_builder.h"
#include "app/offer_report.h"
#include "app/output_form.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "export/print_pdf.h"
#include "platform/gui/bitmap.h"
#include "platform/report/band_rep.h"
#include "platform/report/text_printables.h"

namespace {

constexpr int kMixtures = 20;
constexpr int kSeeds = 17;
constexpr const char* kPc = "70";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Scratch() {
  const auto dir = std::filesystem::temp_directory_path() / "bench_offers";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

std::unique_ptr<TDbConnection> Connect(const std::string& database) {
  RegisterMySQLDriver();
  auto c = std::make_unique<TDbConnection>(nullptr);
  c->SetProtocol("mysql-4.1");
  c->SetHostName(Env("MX_TEST_DB_HOST"));
  c->SetPort(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
  c->SetDatabase(database);
  c->SetUser(Env("MX_TEST_DB_USER"));
  c->SetPassword(Env("MX_TEST_DB_PASSWORD"));
  c->Properties()->Add("Codepage=cp1250");
  c->Connect();
  RunStatement(c.get(), "set @@session.sql_mode=\"\"");
  return c;
}

// The database with a mixture table of 15 seeds.
std::unique_ptr<TDbConnection> Prepare() {
  {
    auto server = Connect("");
    RunStatement(server.get(),
                 "create database if not exists mxb_offers character set utf8mb4 collate "
                 "utf8mb4_czech_ci");
  }
  auto c = Connect("mxb_offers");
  const std::string psmes = std::string("_") + kPc + "_psmes";
  RunStatement(c.get(), "drop table if exists " + psmes);
  RunStatement(c.get(),
               "create table " + psmes +
                   " (id int not null default 0, druh int not null default 0, odruda int not "
                   "null default 0, stupen varchar(4) not null default '', naz_dru varchar(40) "
                   "not null default '', naz_odru varchar(40) not null default '', procent "
                   "double not null default 0, cena double not null default 0, pc double not "
                   "null default 0, nazevs varchar(60) not null default '', idents int not "
                   "null default 0, nomenkla varchar(20) not null default '')");
  for (int i = 1; i <= kSeeds; ++i)
    RunStatement(c.get(),
                 "insert into " + psmes +
                     " values (:id, :druh, 1, 'C1', 'Jílek vytrvalý', :odruda, :procent, 41.5, "
                     "52.25, 'Směs', 1, :nomenkla)",
                 {{"id", std::to_string(i)},
                  {"druh", std::to_string(100 + i)},
                  {"odruda", "Odrůda č. " + std::to_string(i)},
                  {"procent", i < kSeeds ? "5.5" : "12"},
                  {"nomenkla", std::to_string(1010000 + i)}});
  return c;
}

void BuildOffer(TDbConnection* c) {
  DropOffer(c, kPc);
  const std::string psmes = std::string("_") + kPc + "_psmes";
  for (int m = 1; m <= kMixtures; ++m) {
    // Each a saved mixture of its own name.
    const std::string name = "Luční směs č. " + std::to_string(100 + m);
    RunStatement(c, "update " + psmes + " set nazevs = :name", {{"name", name}});
    AddMixtureToOffer(c, kPc, {name, "1234.5", "2.5", "kg"});
  }
}

struct Offer {
  std::unique_ptr<TDbConnection> connection;
  std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
  TDbQuery* query = nullptr;
  TOfferReport* report = nullptr;
  TForm6* form = nullptr;
};

std::unique_ptr<Offer> MakeOffer() {
  auto o = std::make_unique<Offer>();
  o->connection = Prepare();
  BuildOffer(o->connection.get());
  o->query = new TDbQuery(o->owner.get());
  o->query->SetConnection(o->connection.get());
  o->query->SetParamCheck(false);
  o->query->SQL()->Add(OfferReportSql(kPc));
  o->query->Open();
  o->report = new TOfferReport(o->owner.get(), o->query);
  o->report->RpMemo1->Lines()->Add("Nabídka platí 30 dní, ceny jsou bez DPH.");
  o->report->BandRep1->Prepare();
  o->form = new TForm6(o->owner.get());
  o->form->ShowReport(o->report->BandRep1);
  return o;
}

bool TenPages(benchmark::State& state, const Offer& o) {
  if (o.report->BandRep1->Printer()->PageCount() == 10) return true;
  const std::string text = "the offer has " +
                           std::to_string(o.report->BandRep1->Printer()->PageCount()) +
                           " pages, not 10";
  state.SkipWithError(text.c_str());
  return false;
}

void BM_BuildOffer(benchmark::State& state) {
  auto c = Prepare();
  for (auto _ : state) BuildOffer(c.get());
  state.SetItemsProcessed(state.iterations() * kMixtures);
}

void BM_OfferReport(benchmark::State& state) {
  auto o = MakeOffer();
  if (!TenPages(state, *o)) return;
  for (auto _ : state) o->report->BandRep1->Prepare();
  state.SetItemsProcessed(state.iterations() * 10);
}

void BM_OfferToPdf(benchmark::State& state) {
  auto o = MakeOffer();
  if (!TenPages(state, *o)) return;
  const std::string base = Scratch() + "nabmxv";
  for (auto _ : state)
    if (!o->form->ExportOfferPdf(base)) state.SkipWithError(o->form->LastExportError().c_str());
  state.SetItemsProcessed(state.iterations() * 10);
}

void BM_RenderPages(benchmark::State& state) {
  auto o = MakeOffer();
  if (!TenPages(state, *o)) return;
  TRpPrinter* pages = o->report->BandRep1->Printer();
  TBitmap page;
  for (auto _ : state)
    for (int i = 1; i <= 10; ++i) {
      TRpPrinter::RenderPage(*pages->Pages(i), 300, 100, page);
      benchmark::DoNotOptimize(page.Pixels32());
    }
  state.SetItemsProcessed(state.iterations() * 10);
}

void BM_PdfWriterAlone(benchmark::State& state) {
  auto o = MakeOffer();
  if (!TenPages(state, *o)) return;
  // The pages as the export hands them to the writer: 8 bits per pixel.
  TRpPrinter* pages = o->report->BandRep1->Printer();
  std::vector<TBitmap> bitmaps(10);
  for (int i = 1; i <= 10; ++i) {
    TBitmap page = TRpPrinter::RenderPage(*pages->Pages(i), 300);
    bitmaps[i - 1] = page;
    bitmaps[i - 1].SetPixelFormat(pf8bit);
  }
  const std::string file = Scratch() + "writer.PDF";
  for (auto _ : state) {
    TPrintPDF pdf(nullptr);
    pdf.SetFileName(file);
    pdf.BeginDoc();
    for (int i = 0; i < 10; ++i) {
      pdf.DrawBitmap(52, 0, bitmaps[i], 300);
      if (i < 9) pdf.NewPage();
    }
    pdf.EndDoc();
  }
  state.SetItemsProcessed(state.iterations() * 10);
}

}  // namespace

BENCHMARK(BM_BuildOffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfferReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfferToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfWriterAlone)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
