// An offer on its way out of the program, each beside a peer in the same
// run:
//  - mailing an offer with a 2 MB PDF to the local aiosmtpd test server
//    (SendOfferMail: the address book, the settings, the connection, the
//    message with the PDF coded on the fly; no protocol row) against
//    Python's smtplib sending the same message, as our client composed it,
//    to the same server;
//  - exporting an offer of 2,000 rows (400 mixtures of four seeds, each
//    with its closing row) from the open offer query to a sheet file
//    against xlwt (python3-xlwt) writing the same cells, widths and font.
// The database server is the one named by MX_TEST_DB_HOST, MX_TEST_DB_PORT,
// MX_TEST_DB_USER and MX_TEST_DB_PASSWORD; the database mxb_offer_out is
// made on the first run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/offer_mail.h"
#include "app/offer_xls.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/gui/font.h"
#include "tests/export/external_tools.h"
#include "tests/net/smtp_test_support.h"

namespace {

// 2 << 20 is 2,097,152 bytes: the size of the PDF before mail coding, and what both mail
// benchmarks count per message.
constexpr size_t kPdf = 2 << 20;
constexpr int kMixtures = 400;  // 5 rows each

// An unset variable comes back as an empty string, so callers can test it with empty() and join it
// into a command; building a std::string straight from getenv's null would be undefined.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

struct MailSetup {
  // Declared before the server because members are destroyed in reverse order: the directory the
  // server was given outlives the server.
  ScratchDir dir;
  std::unique_ptr<PythonSmtpServer> server;
  std::string pdf, ini;

  MailSetup() {
    server = std::make_unique<PythonSmtpServer>(dir.Path(), 3600);
    pdf = dir.Path() + "cennab.PDF";
    // The fixed seed gives the same bytes in every run, since the standard defines mt19937's
    // sequence exactly.
    std::mt19937 rng(42);
    std::string data(kPdf, '\0');
    for (char& c : data) c = static_cast<char>(rng() & 0xFF);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(pdf, std::ios::binary) << data;
    ini = dir.Path() + "vtervan.ini";
    std::ofstream(ini)
        << "[TServisni]\nScEdit9_text=127.0.0.1\nScEdit10_text=nabidky@tervan.test\n";
  }
};

// Built on the first call and then shared by both mail benchmarks, so a message sent by one can be
// found by the other.
MailSetup& Mail() {
  static MailSetup setup;
  return setup;
}

// The request is filled anew on each call, so that small cost is part of the measured time. Any
// outcome other than omSent counts as failure.
bool MailOffer(MailSetup& s) {
  TOfferMailRequest r;
  r.PcNumber = "07";
  r.CostCentre = "10";
  r.Addresses = "jana@firma.test";
  r.Customer = "AGRO Čechy a.s.";
  r.ExtraText = "Dodání do pátku, platba převodem.";
  r.PdfFile = s.pdf;
  r.AddressBookFile = s.dir.Path() + "emailadr.txt";
  r.ServiceIniFile = s.ini;
  r.Port = s.server->PortText();
  r.SignOn = "bench";
  return SendOfferMail(r).Outcome == omSent;
}

void BM_OfferMail(benchmark::State& state) {
  MailSetup& s = Mail();
  if (!s.server->Started()) {
    state.SkipWithError("the aiosmtpd test server did not start");
    return;
  }
  for (auto _ : state)
    if (!MailOffer(s)) state.SkipWithError("sending failed");
  // Counts PDF bytes, not the longer coded message: 10 iterations report 20,971,520 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPdf));
}
BENCHMARK(BM_OfferMail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PythonSmtplibOffer(benchmark::State& state) {
  MailSetup& s = Mail();
  // The checks rely on short-circuit order: nothing is asked of a server that did not start, and a
  // message is sent here only when none has arrived yet, as when a filter runs this benchmark
  // alone. Past this point there is at least one message for MessageFile(1).
  if (!s.server->Started() || (s.server->MessageCount() == 0 && !MailOffer(s))) {
    state.SkipWithError("no message to send");
    return;
  }
  const std::string command = "/usr/bin/python3 " MX_SOURCE_DIR "/tests/net/smtplib_send.py " +
                              s.server->PortText() + " " + ShellQuote(s.server->MessageFile(1)) +
                              " nabidky@tervan.test jana@firma.test";
  for (auto _ : state) {
    const CommandResult r = RunCommand(command);
    if (r.status != 0) {
      state.SkipWithError(r.output.c_str());
      return;
    }
    // The script's output must begin with its time in seconds; that number alone is the
    // iteration's time, so what RunCommand spends around it is not added.
    state.SetIterationTime(std::stod(r.output));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPdf));
}
// UseManualTime makes the library report the values given to SetIterationTime instead of its own
// clock.
BENCHMARK(BM_PythonSmtplibOffer)->Unit(benchmark::kMillisecond)->UseManualTime();

// The offer table "_bx_nsmes" of 2,000 rows, open ordered as the export
// reads it; the same cells written as a list for xlwt.
struct XlsSetup {
  ScratchDir dir;
  // Must stay above the query: the query is then destroyed first, while the connection it uses
  // still exists.
  std::unique_ptr<TDbConnection> connection;
  std::unique_ptr<TDbReadOnlyQuery> offer;
  TFont font;
  std::string cells;
  // Stays false when no host is named or the row count is wrong; the benchmarks test it before
  // touching the query, which may be null.
  bool ready = false;

  XlsSetup() {
    if (Env("MX_TEST_DB_HOST").empty()) return;
    // Runs before Connect, because the connection below names this database as its own.
    RunCommand("mariadb --no-defaults --protocol=tcp --host=" + Env("MX_TEST_DB_HOST") +
               " --port=" + Env("MX_TEST_DB_PORT") + " --user=" + Env("MX_TEST_DB_USER") +
               " --password=" + Env("MX_TEST_DB_PASSWORD") +
               " -e 'create database if not exists mxb_offer_out character set utf8mb4 collate "
               "utf8mb4_czech_ci'");
    RegisterMySQLDriver();
    connection = std::make_unique<TDbConnection>(nullptr);
    connection->SetProtocol("mysql-4.1");
    connection->SetHostName(Env("MX_TEST_DB_HOST"));
    connection->SetPort(std::atoi(Env("MX_TEST_DB_PORT").c_str()));
    connection->SetDatabase("mxb_offer_out");
    connection->SetUser(Env("MX_TEST_DB_USER"));
    connection->SetPassword(Env("MX_TEST_DB_PASSWORD"));
    connection->Properties()->Add("Codepage=cp1250");
    connection->Connect();
    // The table is rebuilt in each process, so rows of an earlier run cannot add to the 2,000.
    RunStatement(connection.get(), "drop table if exists _bx_nsmes");
    RunStatement(connection.get(),
                 "create table _bx_nsmes (id int not null default 0, druh int not null default "
                 "0, odruda int not null default 0, stupen varchar(4) not null default '', "
                 "naz_dru varchar(40) not null default '', naz_odru varchar(40) not null default "
                 "'', procent double not null default 0, cena double not null default 0, pc "
                 "double not null default 0, nazevs varchar(60) not null default '', idents int "
                 "not null default 0, nomenkla varchar(20) not null default '')");
    // Rows come in fives: i % 5 of 0 to 3 are seeds of 25 percent each, 4 is the closing row. So i
    // = 7 is seed "Odrůda č. 7" and i = 9 closes the same mixture, "Směs pastevní 0001", with cena
    // 1243.5. seq_0_to_1999 is a virtual table of MariaDB's Sequence engine with both ends
    // included.
    RunStatement(connection.get(),
                 "insert into _bx_nsmes select i, 10 + i % 5, 100 + i % 5, 'C1', "
                 "if(i % 5 = 4, 't', concat('Jetel luční ', i % 5)), "
                 "if(i % 5 = 4, 'konec', concat('Odrůda č. ', i)), if(i % 5 = 4, 0, 25), "
                 "if(i % 5 = 4, 1234.5 + i, 52.5), if(i % 5 = 4, 2.5, 21), "
                 "concat('Směs pastevní ', lpad(i div 5, 4, '0')), i div 5, 'N1' "
                 "from (select seq as i from seq_0_to_" +
                     std::to_string(kMixtures * 5 - 1) + ") as n");
    offer = std::make_unique<TDbReadOnlyQuery>(nullptr);
    offer->SetConnection(connection.get());
    // The zero-padded number in nazevs makes text order follow mixture order, and id puts each
    // closing row after its four seeds.
    offer->SQL()->SetText("select * from _bx_nsmes order by nazevs, id");
    offer->Open();
    font.SetName("Tahoma");
    font.SetSize(9);
    // The cells for xlwt, as the export lays them out.
    int record = 0, closing = 0;
    for (offer->First(); !offer->Eof(); offer->Next()) {
      // Numbering starts at 2 and skips one row after each closing row: records 1 to 5 give rows 2
      // to 6, record 6 gives row 8, and the last, record 2000 with 399 closings before it, gives
      // 2400.
      const int row = ++record + 1 + closing;
      const std::string r = std::to_string(row) + "\t";
      // A closing row yields only two number cells, in columns 5 and 6. closing grows after its
      // row number is taken, so the gap falls below it. Each line holds row, column, "s" or "n"
      // for text or number, and the value, parted by tabs.
      if (offer->FieldByName("naz_odru")->AsString() == "konec") {
        cells += r + "5\tn\t" + offer->FieldByName("cena")->AsString() + "\n";
        cells += r + "6\tn\t" + offer->FieldByName("pc")->AsString() + "\n";
        ++closing;
        continue;
      }
      cells += r + "2\ts\t" + StripDiacritics(offer->FieldByName("naz_dru")->AsString()) + "\n";
      cells += r + "3\ts\t" + StripDiacritics(offer->FieldByName("naz_odru")->AsString()) + "\n";
      cells += r + "4\tn\t" + offer->FieldByName("procent")->AsString() + "\n";
      cells += r + "7\ts\t" + StripDiacritics(offer->FieldByName("nazevs")->AsString()) + "\n";
    }
    std::ofstream(dir.Path() + "cells.tsv", std::ios::binary) << cells;
    // The query stays open after this, so BM_OfferXls times the export without opening it again.
    ready = offer->RecordCount() == kMixtures * 5;
  }
};

XlsSetup& Xls() {
  static XlsSetup setup;
  return setup;
}

void BM_OfferXls(benchmark::State& state) {
  XlsSetup& s = Xls();
  if (!s.ready) {
    state.SkipWithError("no test database server (MX_TEST_DB_*)");
    return;
  }
  const std::string file = s.dir.Path() + "nabidka.xls";
  for (auto _ : state) ExportOfferXls(s.offer.get(), file, &s.font, 0);
  // Closing rows count as items too, 2,000 per iteration, the same as for xlwt, so the two rates
  // compare directly.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kMixtures * 5));
}
BENCHMARK(BM_OfferXls)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XlwtOffer(benchmark::State& state) {
  XlsSetup& s = Xls();
  if (!s.ready) {
    state.SkipWithError("no test database server (MX_TEST_DB_*)");
    return;
  }
  // Input and output share the scratch directory, but xlwt.xls differs from the name our export
  // writes, so neither overwrites the other.
  const std::string command = "/usr/bin/python3 " MX_SOURCE_DIR "/bench/xlwt_offer.py " +
                              ShellQuote(s.dir.Path() + "cells.tsv") + " " +
                              ShellQuote(s.dir.Path() + "xlwt.xls");
  for (auto _ : state) {
    const CommandResult r = RunCommand(command);
    if (r.status != 0) {
      state.SkipWithError(("xlwt failed (package python3-xlwt): " + r.output).c_str());
      return;
    }
    state.SetIterationTime(std::stod(r.output));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kMixtures * 5));
}
BENCHMARK(BM_XlwtOffer)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
