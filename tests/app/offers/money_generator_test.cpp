// The money generator: random mixtures (1 to 20 rows, purchase and sale
// prices 0.01 to 9,999.99 with two places, and up to 9,999,999,999,999.99,
// the largest a price column takes; shares as the grid takes them: whole,
// halves, hundredths), quantities with three places up to what a column
// keeps (999,999,999,999.999) and price corrections, each figure held
// against a model that works in whole numbers only (haléře, hundredths of
// a percent, thousandths of a unit), independent of the program's decimal
// type:
//   - typed prices: a price typed into the mixture grid and a correction
//     with a part of a haléř ("8.705", trailing zeros aside) are refused
//     with their message and change nothing, as a price or a correction of
//     10^13 or more is; a correction with trailing zeros ("12.500") is
//     taken as the price it is;
//   - the editor's computation: both running prices as the panel shows them
//     and the price "do nabídky" proposes, the offer's price and total;
//   - the tables: the mixture written into the workstation's mixture table
//     as typed, both running prices worked out by the editor over it, the
//     offer made from it ("do nabídky" with the drawn correction and
//     quantity), and the offer table's rows and closing row read back: the
//     running prices of its rows and the report's price and total.
// It runs for MX_MONEY_SECONDS (default 3; the tables for half of it) with
// the seed MX_MONEY_SEED (printed as "money generator seed: N"). A failing
// mixture is shrunk and printed as a row for the table of
// RunningPrice.SumsRowsRoundedOneByOne (running_price_test.cpp).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/mixture_editor.h"
#include "app/offer_builder.h"
#include "app/offer_report.h"
#include "app/plan_entry.h"
#include "app/price_grid.h"
#include "app/saved_mixtures.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/rtl/decimal.h"
#include "platform/rtl/exceptions.h"
#include "tests/app/main_form/form_support.h"

namespace {

// Wide enough for a total of the largest price and quantity in
// thousandths of a haléř.
using Wide = __int128;

struct Row {
  int64_t Cena = 0;   // haléře
  int64_t Pc = 0;     // haléře
  int64_t Share = 0;  // hundredths of a percent
};

struct Case {
  std::vector<Row> Rows;
  int64_t Quantity = 1000;  // thousandths
  int64_t Correction = -1;  // haléře; -1: the proposed running price taken
  // Typed after the correction's two places: "" none, zeros ("12.500", the
  // same price) or digits ending in one that is not 0 (a part of a haléř).
  std::string CorrectionTail;
  // Typed after the first row's sale price in the mixture grid ("" none): a
  // part of a haléř, which the grid refuses.
  std::string PriceTail;
};

std::string WideText(Wide Value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(Value % 10)));
    Value /= 10;
  } while (Value > 0);
  return digits;
}

// "1234.50" of 123450 at 2 places (no sign: the model's values are >= 0).
std::string Plain(Wide Units, int Places) {
  std::string digits = WideText(Units);
  if (static_cast<int>(digits.size()) <= Places)
    digits.insert(0, static_cast<std::size_t>(Places + 1) - digits.size(), '0');
  return digits.insert(digits.size() - static_cast<std::size_t>(Places), ".");
}

// "1 234.50": thousands separated by a blank.
std::string Grouped(Wide Halere) {
  const std::string plain = Plain(Halere, 2);
  const std::size_t whole = plain.size() - 3;  // the digits before ".NN"
  std::string grouped;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (i > 0 && i < whole && (whole - i) % 3 == 0) grouped += ' ';
    grouped += plain[i];
  }
  return grouped;
}

// a / d rounded half up (a >= 0, d > 0): halves away from zero.
Wide RoundedDiv(Wide a, Wide d) { return (a + d / 2) / d; }

// The largest price the program takes, in haléře, plus one.
constexpr Wide kPriceLimit = Wide(1000000000000000);

struct Model {
  Wide Nc = 0, Pc = 0, Price = 0, Total = 0;
  std::string Refusal;  // of the offer's price, "" when it is taken
};

bool PartOfAHaler(const std::string& Tail) {
  return Tail.find_first_not_of('0') != std::string::npos;
}

Model Expected(const Case& c) {
  Model m;
  for (const Row& r : c.Rows) {
    // price / 100 x share: haléře x hundredths / 10^4 in haléře.
    m.Nc += RoundedDiv(Wide(r.Cena) * r.Share, 10000);
    m.Pc += RoundedDiv(Wide(r.Pc) * r.Share, 10000);
  }
  m.Price = c.Correction < 0 ? m.Pc : c.Correction;
  m.Total = RoundedDiv(m.Price * c.Quantity, 1000);
  if (c.Correction >= 0 && PartOfAHaler(c.CorrectionTail))
    m.Refusal = kPriceDecimalsText;
  else if (m.Price == 0)  // a running price of nothing proposed
    m.Refusal = "Chybná cena nebo 0! Nelze pokračovat!";
  else if (m.Price >= kPriceLimit)
    m.Refusal = kPriceTooLargeText;
  return m;
}

// The offer's price as typed (or proposed).
std::string TypedPrice(const Case& c, const std::string& ShownPc) {
  return c.Correction < 0 ? ProposedPrice(ShownPc) : Plain(c.Correction, 2) + c.CorrectionTail;
}

TDecimal Decimal(const std::string& Text) {
  TDecimal d;
  EXPECT_TRUE(TDecimal::TryFromText(Text, d)) << Text;
  return d;
}

std::vector<TMixtureLine> Lines(const Case& c) {
  std::vector<TMixtureLine> lines;
  for (const Row& r : c.Rows)
    lines.push_back({std::stod(Plain(r.Share, 2)), std::stod(Plain(r.Cena, 2)),
                     std::stod(Plain(r.Pc, 2))});
  return lines;
}

// The first figure that disagrees with the model, "" when all agree.
std::string Disagreement(const char* What, const std::string& Got, const std::string& Want) {
  return Got == Want ? "" : std::string(What) + ": \"" + Got + "\", the model \"" + Want + "\"";
}

std::string FirstOf(std::initializer_list<std::string> Found) {
  for (const std::string& f : Found)
    if (!f.empty()) return f;
  return "";
}

// The offer's figures from the running price the editor gives.
std::string OfferDisagreement(const Case& c, const Model& m, const std::string& ShownPc) {
  const std::string price = TypedPrice(c, ShownPc);
  const std::string refused =
      Disagreement("the offer price's refusal", PriceRefusal(price), m.Refusal);
  if (!refused.empty() || !m.Refusal.empty()) return refused;
  const TOfferFigures figures = OfferFigures(Decimal(price), Decimal(Plain(c.Quantity, 3)));
  return FirstOf({Disagreement("the proposed price", c.Correction < 0 ? price : Plain(m.Price, 2),
                               Plain(m.Price, 2)),
                  Disagreement("the offer's price", figures.Price, Grouped(m.Price)),
                  Disagreement("the offer's total", figures.Total, Grouped(m.Total))});
}

std::string CheckComputation(const Case& c) {
  const Model m = Expected(c);
  const TRunningPrice r = SumRunningPrice(Lines(c));
  const std::string shownPc = RunningPriceText(r.Pc);
  return FirstOf({Disagreement("the running price (nc)", RunningPriceText(r.Nc), Grouped(m.Nc)),
                  Disagreement("the running price (pc)", shownPc, Grouped(m.Pc)),
                  OfferDisagreement(c, m, shownPc)});
}

class MoneyTables {
 public:
  explicit MoneyTables(TDbConnection* Connection) : connection_(Connection), query_(nullptr) {
    query_.SetConnection(Connection);
  }

  std::string Check(const Case& c) {
    const Model m = Expected(c);
    // The rows as typed into the mixture table (its columns keep doubles).
    if (!made_) {
      EmptyMixture(connection_, "_64");
      DropOffer(connection_, "64");
      made_ = true;
    }
    RunStatement(connection_, "delete from _64_psmes");
    std::string values;
    for (std::size_t i = 0; i < c.Rows.size(); ++i) {
      const Row& r = c.Rows[i];
      values += std::string(i ? ", " : "") + "(" + std::to_string(i + 1) + ", " +
                std::to_string(i + 1) + ", 1, '', 'Druh', 'Odrůda', " + Plain(r.Share, 2) + ", " +
                Plain(r.Cena, 2) + ", " + Plain(r.Pc, 2) + ", 'Směs', 0, '')";
    }
    RunStatement(connection_,
                 "insert into _64_psmes (id, druh, odruda, stupen, naz_dru, naz_odru, procent, "
                 "cena, pc, nazevs, idents, nomenkla) values " +
                     values);
    // The editor over the table, as the panel shows its totals.
    TDbQuery mixture(nullptr);
    mixture.SetConnection(connection_);
    TMixtureState state;
    TMixtureEditor editor(connection_, &mixture, "_64", state);
    std::string shownNc, shownPc;
    editor.OnTotals = [&](const std::string& nc, const std::string& pc) {
      shownNc = nc;
      shownPc = pc;
    };
    editor.Reopen();
    editor.Recompute();
    // A price with a part of a haléř typed into the first row: refused in
    // the program's words, the row and the totals as they were.
    std::string typedRefusal;
    if (!c.PriceTail.empty()) {
      mixture.First();
      mixture.Edit();
      try {
        mixture.FieldByName("pc")->SetText(Plain(c.Rows[0].Pc, 2) + c.PriceTail);  // as typed
      } catch (const Exception& e) {
        typedRefusal = e.Message();
      }
      mixture.Next();  // the grid's Down
    }
    mixture.Close();
    std::string found =
        FirstOf({Disagreement("the editor's running price (nc)", shownNc, Grouped(m.Nc)),
                 Disagreement("the editor's running price (pc)", shownPc, Grouped(m.Pc)),
                 c.PriceTail.empty() ? ""
                                     : Disagreement("the typed price's refusal", typedRefusal,
                                                    kPriceDecimalsText)});
    if (!found.empty()) return found;
    // The offer made of it, read back from the offer table (refused: none).
    if (OfferTableExists(connection_, "64")) RunStatement(connection_, "delete from _64_nsmes");
    const std::string price = TypedPrice(c, shownPc);
    found = Disagreement("the offer price's refusal", PriceRefusal(price), m.Refusal);
    if (!found.empty() || !m.Refusal.empty()) return found;
    AddMixtureToOffer(connection_, "64", {"Směs", price, Plain(c.Quantity, 3), "t"});
    query_.Close();
    query_.SQL()->SetText("select procent, cena, pc, naz_odru from _64_nsmes order by id");
    query_.Open();
    std::vector<TMixtureLine> rows;
    double closingPrice = 0, closingQuantity = 0;
    for (; !query_.Eof(); query_.Next()) {
      if (query_.FieldByName("naz_odru")->AsString() == "konec") {
        closingPrice = query_.FieldByName("cena")->AsFloat();
        closingQuantity = query_.FieldByName("pc")->AsFloat();
      } else {
        rows.push_back({query_.FieldByName("procent")->AsFloat(),
                        query_.FieldByName("cena")->AsFloat(),
                        query_.FieldByName("pc")->AsFloat()});
      }
    }
    query_.Close();
    const TRunningPrice offered = SumRunningPrice(rows);
    const TOfferFigures figures =
        OfferFigures(TDecimal::FromDouble(closingPrice), TDecimal::FromDouble(closingQuantity));
    return FirstOf(
        {Disagreement("the offer rows' running price (nc)", RunningPriceText(offered.Nc),
                      Grouped(m.Nc)),
         Disagreement("the offer rows' running price (pc)", RunningPriceText(offered.Pc),
                      Grouped(m.Pc)),
         Disagreement("the stored offer's price", figures.Price, Grouped(m.Price)),
         Disagreement("the stored offer's total", figures.Total, Grouped(m.Total))});
  }

 private:
  TDbConnection* connection_;
  TDbQuery query_;
  bool made_ = false;
};

Case Draw(std::mt19937_64& random) {
  auto uniform = [&](int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(random);
  };
  auto price = [&]() -> int64_t {
    switch (uniform(0, 5)) {
      case 0:
        return uniform(1, 999);  // under 10
      case 1:
        return uniform(1, 9999) * 50;  // whole or half crowns
      case 2:
        return uniform(1, 999999999999999);  // up to the largest a column takes
      case 3:
        return 999999999999999 - uniform(0, 99);
      default:
        return uniform(1, 999999);
    }
  };
  // Digits after a price's two places: zeros, or a part of a haléř.
  auto tail = [&](bool part) {
    std::string digits(static_cast<std::size_t>(uniform(1, 4)), '0');
    for (char& d : digits) d = static_cast<char>('0' + (part ? uniform(0, 9) : 0));
    if (part) digits.back() = static_cast<char>('0' + uniform(1, 9));
    return digits;
  };
  Case c;
  const int64_t rows = uniform(1, 20);
  for (int64_t i = 0; i < rows; ++i) {
    Row r;
    r.Cena = price();
    r.Pc = price();
    switch (uniform(0, 2)) {
      case 0:
        r.Share = uniform(0, 100) * 100;  // whole
        break;
      case 1:
        r.Share = uniform(0, 200) * 50;  // halves
        break;
      default:
        r.Share = uniform(0, 10000);  // hundredths
    }
    c.Rows.push_back(r);
  }
  switch (uniform(0, 5)) {
    case 0:
    case 1:
      c.Quantity = 1000;
      break;
    case 2:
      c.Quantity = uniform(1, 999999999999999);  // up to what a column keeps
      break;
    default:
      c.Quantity = uniform(1, 9999999);
  }
  c.Correction = uniform(0, 1) == 0 ? -1 : price();
  if (c.Correction >= 0 && uniform(0, 2) == 0) c.CorrectionTail = tail(uniform(0, 1) == 0);
  if (uniform(0, 3) == 0) c.PriceTail = tail(true);
  return c;
}

// Smaller cases that still fail: rows left out, then each row's two
// prices made one, the quantity 1 and the proposed price taken.
Case Shrunk(Case c, const std::function<bool(const Case&)>& Fails) {
  for (bool smaller = true; smaller;) {
    smaller = false;
    for (std::size_t i = 0; i < c.Rows.size() && c.Rows.size() > 1; ++i) {
      Case t = c;
      t.Rows.erase(t.Rows.begin() + static_cast<std::ptrdiff_t>(i));
      if (Fails(t)) {
        c = t;
        smaller = true;
        --i;
      }
    }
    for (std::size_t i = 0; i < c.Rows.size(); ++i)
      for (bool purchase : {false, true}) {
        Case t = c;
        if (purchase)
          t.Rows[i].Cena = t.Rows[i].Pc;
        else
          t.Rows[i].Pc = t.Rows[i].Cena;
        if (t.Rows[i].Cena != c.Rows[i].Cena || t.Rows[i].Pc != c.Rows[i].Pc)
          if (Fails(t)) {
            c = t;
            smaller = true;
          }
      }
    for (bool quantity : {true, false}) {
      Case t = c;
      (quantity ? t.Quantity : t.Correction) = quantity ? 1000 : -1;
      if (!quantity) t.CorrectionTail.clear();
      if ((t.Quantity != c.Quantity || t.Correction != c.Correction) && Fails(t)) {
        c = t;
        smaller = true;
      }
    }
    if (!c.PriceTail.empty()) {
      Case t = c;
      t.PriceTail.clear();
      if (Fails(t)) {
        c = t;
        smaller = true;
      }
    }
  }
  return c;
}

// The case as a row of RunningPrice.SumsRowsRoundedOneByOne, the offer's
// quantity and price beside it.
std::string Printed(const Case& c) {
  const Model m = Expected(c);
  std::ostringstream out;
  Wide shares = 0;
  out << "{\"found by the money generator\", {";
  for (std::size_t i = 0; i < c.Rows.size(); ++i) {
    out << (i ? ", " : "") << "{" << Plain(c.Rows[i].Share, 2) << ", "
        << Plain(c.Rows[i].Cena, 2) << ", " << Plain(c.Rows[i].Pc, 2) << "}";
    shares += c.Rows[i].Share;
  }
  out << "}, " << Plain(shares, 2) << ", \"" << Grouped(m.Nc) << "\", \"" << Grouped(m.Pc)
      << "\"},\n  // quantity " << Plain(c.Quantity, 3) << ", price "
      << (c.Correction < 0 ? "proposed" : Plain(c.Correction, 2) + c.CorrectionTail)
      << (c.PriceTail.empty() ? "" : ", the first row's price typed with \"" + c.PriceTail + "\"")
      << ": "
      << (m.Refusal.empty()
              ? "OfferFigures gives \"" + Grouped(m.Price) + "\" and \"" + Grouped(m.Total) + "\""
              : "PriceRefusal gives \"" + m.Refusal + "\"");
  return out.str();
}

uint64_t SeedFromEnvironment() {
  if (const char* s = std::getenv("MX_MONEY_SEED"); s && *s) return std::strtoull(s, nullptr, 10);
  return std::random_device{}();
}

double SecondsFromEnvironment() {
  if (const char* s = std::getenv("MX_MONEY_SECONDS"); s && *s) return std::strtod(s, nullptr);
  return 3;
}

TEST(MoneyGeneratorTest, EveryFigureHoldsAgainstTheDecimalModel) {
  MX_REQUIRE_FORM_DEMO();
  const uint64_t seed = SeedFromEnvironment();
  std::cout << "money generator seed: " << seed << std::endl;
  std::mt19937_64 random(seed);
  const std::unique_ptr<TDbConnection> connection = ConnectDemo();
  MoneyTables tables(connection.get());
  using Clock = std::chrono::steady_clock;
  const auto seconds = std::chrono::duration<double>(SecondsFromEnvironment());
  const auto start = Clock::now();
  int computed = 0, stored = 0;
  for (; Clock::now() - start < seconds; ++computed) {
    const Case c = Draw(random);
    std::string found = CheckComputation(c);
    std::function<bool(const Case&)> fails = [](const Case& t) {
      return !CheckComputation(t).empty();
    };
    // Through the tables too for the first half of the time.
    if (found.empty() && Clock::now() - start < seconds / 2) {
      ++stored;
      found = tables.Check(c);
      fails = [&tables](const Case& t) { return !tables.Check(t).empty(); };
    }
    if (!found.empty()) {
      const Case small = Shrunk(c, fails);
      const std::string why = CheckComputation(small);
      FAIL() << found << " (seed " << seed << ", mixture " << computed + 1 << ")\nshrunk: "
             << (why.empty() ? tables.Check(small) : why) << "\n  " << Printed(small);
    }
  }
  std::cout << "money generator: " << computed << " mixtures computed, " << stored
            << " through the tables" << std::endl;
  EXPECT_GT(stored, 0);
}

}  // namespace
