// Drawing the generator's scenarios.

#include "tests/db/conformance/generator_draw.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/code_page.h"
#include "tests/db/conformance/engine_profile.h"
#include "tests/db/conformance/generator_dialect.h"

namespace generator {

uint64_t TRandom::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int TRandom::Below(int count) {
  return count <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(count));
}

uint64_t ScenarioSeed(uint64_t runSeed, uint64_t index) {
  TRandom random(runSeed ^ (index * 0xD1B54A32D192ED03ULL));
  return random.Next();
}

bool ShapeSkipped(const TEngineProfile& engine, bool dataset, const std::string& shape,
                  std::string* reason) {
  static const bool drawOpenFaults = [] {
    const char* value = std::getenv("MX_GEN_OPEN_FAULTS");
    return value && std::string(value) == "1";
  }();
  const std::string path = (dataset ? "dataset: " : "result set: ") + shape;
  const std::vector<std::pair<std::string, std::string>>& skipped = engine.Generator.Skipped;
  for (const auto& [name, why] : skipped)
    if ((name == shape || name == path) &&
        !(drawOpenFaults && why.rfind("known open fault", 0) == 0)) {
      if (reason) *reason = why;
      return true;
    }
  return false;
}

namespace {

// One character of the texts drawn (cp1250): letters with and without
// accents in both cases, a quote, a question mark, a blank.
const std::vector<std::string> kLetters = {"a", "b", "x", "Z", "á", "č", "ř", "ž", "ů",
                                           "ě", "Ř", "Š", "?", "'", " ", "ň", "ď", "A"};
// Key texts come from few letters, so that two of them meet under a
// comparison that ignores case, accents or trailing blanks.
const std::vector<std::string> kKeyLetters = {"a", "A", "á",  "b", "č", "Č",
                                              " ", "?", "\\", "%", "_"};

// Letters beyond the code page in UTF-8 (α Ω ж Я ğ 中 文, and two of four
// bytes: an emoji and a musical sign), drawn into texts of a UTF-8 session; the
// key's few meet under the comparisons that ignore case.
const std::vector<std::string> kWideLetters = {
    "\xCE\xB1",     "\xCE\xA9",     "\xD0\xB6",         "\xD0\xAF",        "\xC4\x9F",
    "\xE4\xB8\xAD", "\xE6\x96\x87", "\xF0\x9F\x98\x80", "\xF0\x9D\x84\x9E"};
// (α Α 中 and the emoji.)
const std::vector<std::string> kWideKeyLetters = {"\xCE\xB1", "\xCE\x91", "\xE4\xB8\xAD",
                                                  "\xF0\x9F\x98\x80"};

// The shapes of the kinds beyond those every engine has
// (TGeneratorShapes::MoreKinds), by kind.
const char* KindShape(TKind kind) {
  switch (kind) {
    case TKind::kUnsignedBigInt:
    case TKind::kUnsignedInt:
      return "unsigned integer";
    case TKind::kWideDecimal:
      return "wide decimal";
    case TKind::kTime:
      return "time past a day";
    case TKind::kFractionTimestamp:
      return "moment with a fraction";
    case TKind::kUuid:
      return "uuid";
    case TKind::kBoolean:
      return "boolean";
    case TKind::kBit:
      return "bit";
    case TKind::kEnum:
      return "enum";
    case TKind::kSet:
      return "set";
    case TKind::kJson:
      return "json";
    case TKind::kInterval:
      return "interval";
    case TKind::kMoney:
      return "money";
    case TKind::kIntArray:
    case TKind::kTextArray:
      return "array";
    default:
      return "";
  }
}

// Every character of the code page but the zero byte (drawn on its own)
// and the bytes cp1250 leaves undefined.
const std::vector<std::string>& CodePage() {
  static const std::vector<std::string> characters = [] {
    std::vector<std::string> out;
    for (int byte = 1; byte < 256; ++byte)
      if (byte != 0x81 && byte != 0x83 && byte != 0x88 && byte != 0x90 && byte != 0x98)
        out.push_back(std::string(1, static_cast<char>(byte)));
    return out;
  }();
  return characters;
}
// Characters that mean something in SQL literals, patterns and the
// client's rows, drawn more often than their share.
const std::vector<std::string> kMarked = {"\\", "'",  "\"", "%",    "_",   "|",
                                          "\t", "\n", "\r", "\x7f", "\x01"};

class TDrawer {
 public:
  TDrawer(uint64_t seed, const TEngineProfile& engine)
      : seed_(seed),
        random_(seed),
        engine_(engine),
        shapes_(engine.Generator),
        family_(FamilyFor(engine)) {}

  TScenario Draw() {
    s_.Engines = {engine_.Name};
    dataset_ = engine_.SetUpComponent && random_.Chance(50);
    s_.Dataset = dataset_;
    cached_ = DrawBlocks(seed_, engine_, dataset_) == TBlocks::kCached;
    DrawTable();
    DrawSession();
    DrawRows();
    DrawQuery();
    DrawSteps();
    return s_;
  }

 private:
  bool Allowed(const std::string& shape) const { return !ShapeSkipped(engine_, dataset_, shape); }
  // A weighted choice among the allowed options (-1 when none is).
  int Choose(const std::vector<std::pair<int, bool>>& weights) {
    int total = 0;
    for (const auto& [weight, allowed] : weights) total += allowed ? weight : 0;
    int at = random_.Below(total);
    for (size_t i = 0; i < weights.size(); ++i) {
      if (!weights[i].second) continue;
      if (at < weights[i].first) return static_cast<int>(i);
      at -= weights[i].first;
    }
    return -1;
  }
  TGenColumn& Column(int i) { return s_.Table.Columns[static_cast<size_t>(i)]; }
  bool IsKey(int i) const {
    return std::find(s_.Table.Key.begin(), s_.Table.Key.end(), i) != s_.Table.Key.end();
  }
  bool IsFilledKey(int i) const {
    return !s_.Table.Key.empty() && s_.Table.Key.front() == i && s_.Table.Fill != TKeyFill::kNone;
  }

  void DrawTable() {
    TGenTable& t = s_.Table;
    std::vector<TKeyFill> fills;
    for (TKeyFill fill : shapes_.FilledKeys)
      if (Allowed(std::string("key filled by ") + (KeyFillName(fill) + 1))) fills.push_back(fill);
    const int key = Choose({{12, Allowed("keyless table")},
                            {20, Allowed("integer key")},
                            {6, Allowed("bigint key")},
                            {12, Allowed("text key")},
                            {16, Allowed("composite key")},
                            {5, Allowed("float key")},
                            {5, Allowed("date key")},
                            {5, Allowed("moment key")},
                            {4, shapes_.OffsetMoments && Allowed("offset moment key")},
                            {45, !fills.empty()}});
    switch (key) {
      case 1:
        t.Columns.push_back({.Kind = TKind::kInt});
        break;
      case 2:
        t.Columns.push_back({.Kind = TKind::kBigInt});
        break;
      case 3:
        t.Columns.push_back(TextColumn(TKind::kVarchar, 1 + random_.Below(6)));
        break;
      case 4:
        t.Columns.push_back({.Kind = TKind::kInt});
        t.Columns.push_back(TextColumn(TKind::kVarchar, 1 + random_.Below(4)));
        break;
      case 5:
        t.Columns.push_back({.Kind = random_.Chance(60) ? TKind::kDouble : TKind::kSingle});
        break;
      case 6:
        t.Columns.push_back({.Kind = TKind::kDate});
        break;
      case 7:
        t.Columns.push_back({.Kind = TKind::kTimestamp});
        break;
      case 8:
        t.Columns.push_back({.Kind = TKind::kOffsetTimestamp});
        break;
      case 9:
        t.Columns.push_back({.Kind = TKind::kInt});
        t.Fill = random_.Pick(fills);
        break;
      default:
        break;  // no key
    }
    for (size_t i = 0; i < t.Columns.size(); ++i) t.Key.push_back(static_cast<int>(i));
    DrawWhereMode(fills);

    exactOnly_ = t.Key.empty() && !Allowed("keyless table with an inexact column");
    const int others = 1 + random_.Below(4);
    // Now and then a scenario of edits to a VARCHAR past its width by
    // blanks: the text an engine stores cut must be the one the layer
    // shows. (The first column a VARCHAR more often anyway.)
    blankEdits_ = Allowed("text past its width") && Allowed("text past its width by blanks") &&
                  random_.Chance(35);
    for (int n = 0; n < others; ++n)
      t.Columns.push_back(OtherColumn(n == 0 && (blankEdits_ || random_.Chance(25))));
    // A column the server computes, read back after an insert, more often
    // than the kinds drawn give one.
    const bool computed = std::any_of(t.Columns.begin(), t.Columns.end(),
                                      [](const auto& c) { return c.ComputedFrom >= 0; });
    if (!computed && !exactOnly_ && shapes_.Computed && Allowed("computed column") &&
        (!t.Key.empty() || Allowed("computed column in a keyless table")) && random_.Chance(40)) {
      for (int i = static_cast<int>(t.Columns.size()); i-- > 0;)
        if (Column(i).Kind == TKind::kInt && Column(i).ComputedFrom < 0 && !IsFilledKey(i)) {
          t.Columns.push_back({.Kind = TKind::kInt, .ComputedFrom = i});
          break;
        }
    }
    if (shapes_.MyISAM && Allowed("MyISAM")) t.MyISAM = random_.Chance(25);
    if (shapes_.LogTrigger && Allowed("log trigger")) t.LogTrigger = random_.Chance(12);
    zeroDates_ = shapes_.ZeroDates && !exactOnly_ && Allowed("zero dates") && random_.Chance(30);
    // A nullable UNIQUE column as the only key.
    if (t.Key.empty() && shapes_.UniqueKey && Allowed("nullable unique key") &&
        random_.Chance(35)) {
      std::vector<int> candidates;
      for (int i = 0; i < static_cast<int>(t.Columns.size()); ++i) {
        const TGenColumn& c = t.Columns[static_cast<size_t>(i)];
        if (!c.NotNull && c.ComputedFrom < 0 &&
            (c.Kind == TKind::kInt || c.Kind == TKind::kBigInt || c.Kind == TKind::kVarchar))
          candidates.push_back(i);
      }
      if (!candidates.empty()) t.Unique = random_.Pick(candidates);
    }
    // (Not over a key the row's number fills, nor one SQLite's trigger
    // changes: it names the row by its number.)
    const bool serverFills = std::any_of(t.Columns.begin(), t.Columns.end(), [](const auto& c) {
      return !c.Default.empty() || c.ComputedFrom >= 0;
    });
    if (!t.Key.empty() && t.Fill == TKeyFill::kNone && shapes_.WithoutRowid &&
        Allowed("without rowid") &&
        (!serverFills || Allowed("value the server fills in a table without rowid")))
      t.WithoutRowid = random_.Chance(30);
    // Names the engine's SQL quotes; a view the layer edits the table
    // through; a table in another schema beside one of its name.
    if (Allowed("quoted names") && random_.Chance(25)) {
      std::vector<TNaming> namings = {TNaming::kMixedCase, TNaming::kSpaces, TNaming::kReserved};
      if (Allowed("czech names")) namings.push_back(TNaming::kCzech);
      t.Naming = random_.Pick(namings);
    }
    const bool computedNow = std::any_of(t.Columns.begin(), t.Columns.end(),
                                         [](const auto& c) { return c.ComputedFrom >= 0; });
    if (shapes_.UpdatableView && Allowed("updatable view") &&
        (!computedNow || Allowed("computed column in an updatable view")) &&
        (t.Fill == TKeyFill::kNone || Allowed("numbered key in an updatable view")))
      t.View = random_.Chance(12);
    // (A trigger of MariaDB lives in its table's database, where the log
    // table and the sequence are not.)
    const bool triggers = t.LogTrigger || t.Fill == TKeyFill::kPlusTrigger ||
                          t.Fill == TKeyFill::kGeneratorTrigger;
    if (shapes_.QualifiedTable && Allowed("qualified table") &&
        !(triggers && family_ == TFamily::kMariaDB))
      t.Qualified = random_.Chance(12);
  }

  TGenColumn TextColumn(TKind kind, int width) {
    TGenColumn c{.Kind = kind, .Width = width};
    if (!shapes_.Collations.empty() && Allowed("collation") && random_.Chance(30)) {
      const TCollation collation = random_.Pick(shapes_.Collations);
      static const char* const names[] = {"", "case-insensitive collation",
                                          "accent-insensitive collation", "exact collation"};
      if (Allowed(names[static_cast<int>(collation)])) c.Collation = collation;
    }
    return c;
  }

  TGenColumn OtherColumn(bool text) {
    const int columns = static_cast<int>(s_.Table.Columns.size());
    int integer = -1;  // an integer column a computed one can double
    for (int i = 0; i < columns; ++i)
      if (Column(i).Kind == TKind::kInt && Column(i).ComputedFrom < 0 && !IsFilledKey(i))
        integer = i;
    // (A keyless table may be limited to the kinds that locate a row.)
    const bool any = !exactOnly_;
    int kind =
        Choose({{20, true},
                {4, true},
                {28, true},
                {6, true},
                {6, any && Allowed("long text")},
                {5, any && Allowed("binary value")},
                {7, any && Allowed("decimal")},
                {s_.Modes.Where == TWhereMode::kAll ? 24 : 12, any},
                {4, any},
                {6, true},
                {6, any},
                {3, any && shapes_.OffsetMoments},
                {20, any && integer >= 0 && shapes_.Computed && Allowed("computed column") &&
                        (!s_.Table.Key.empty() || Allowed("computed column in a keyless table"))}});
    if (text) kind = 2;
    if (kind == 12) return {.Kind = TKind::kInt, .ComputedFrom = integer};
    TGenColumn c;
    // A kind of the engine's own, now and then.
    std::vector<TKind> more;
    for (TKind k : shapes_.MoreKinds)
      if (Allowed(KindShape(k))) more.push_back(k);
    if (!text && any && !more.empty() && random_.Chance(30)) {
      c.Kind = random_.Pick(more);
      c.NotNull = random_.Chance(10);
      return c;
    }
    switch (kind) {
      case 2:
        c = TextColumn(TKind::kVarchar, 1 + random_.Below(10));
        break;
      case 3:
        c = TextColumn(TKind::kChar, 1 + random_.Below(6));
        break;
      default:
        c.Kind = static_cast<TKind>(kind);
        break;
    }
    c.NotNull = random_.Chance(20);
    const bool constant = c.Kind == TKind::kInt || c.Kind == TKind::kVarchar ||
                          c.Kind == TKind::kDecimal || c.Kind == TKind::kDate;
    // (Often, and a text default more often: the value the server stores
    // for a column an insert leaves unset must be the one the layer shows.)
    if (constant && Allowed("default constant") &&
        random_.Chance(c.Kind == TKind::kVarchar ? 35 : 30)) {
      c.Default = c.Kind == TKind::kInt       ? "42"
                  : c.Kind == TKind::kVarchar ? "x"
                  : c.Kind == TKind::kDecimal ? "1.50"
                                              : "2000-01-01";
    } else if (c.Kind == TKind::kTimestamp && shapes_.DefaultNow && Allowed("default now") &&
               random_.Chance(40)) {
      c.Default = "now";
    }
    return c;
  }

  // The WHERE of every column, drawn with the key (the other modes come
  // after the steps, generator_modes.cpp): its tables hold doubles more
  // often (a double the WHERE binds must be the one the row holds) and its
  // scenarios draw another program's change of the row far more often,
  // since only such a change tells that WHERE from the key's. More often
  // beside a key the server fills: such a key, which the result may not
  // write, must still name its row among every column.
  //
  // Where the path writes the keys the server fills but one that it
  // numbers ALWAYS, a filled key is that one more often in this mode (and
  // its rows alike in the others more often, DrawRows): that WHERE leaves
  // such a key out with the columns the result cannot write, so only the
  // key added back tells its rows apart.
  void DrawWhereMode(const std::vector<TKeyFill>& fills) {
    if (!ModesDrawn() || !Allowed("where all")) return;
    TGenTable& t = s_.Table;
    if (random_.Chance(t.Fill != TKeyFill::kNone ? 75 : 50)) s_.Modes.Where = TWhereMode::kAll;
    const bool readOnlyKeyDrawn =
        !shapes_.FilledKeysReadOnly &&
        std::find(fills.begin(), fills.end(), TKeyFill::kIdentityAlways) != fills.end();
    if (readOnlyKeyDrawn && s_.Modes.Where == TWhereMode::kAll && t.Fill != TKeyFill::kNone &&
        t.Fill != TKeyFill::kIdentityAlways && random_.Chance(60))
      t.Fill = TKeyFill::kIdentityAlways;
    readOnlyKeyInWhereAll_ = readOnlyKeyDrawn && s_.Modes.Where == TWhereMode::kAll &&
                             t.Fill == TKeyFill::kIdentityAlways;
  }

  void DrawSession() {
    if (shapes_.StrictMode && Allowed("strict mode")) s_.Session.StrictMode = random_.Chance(20);
    if (shapes_.SessionTimeZone && Allowed("session time zone"))
      s_.Session.Prague = random_.Chance(50);
    // The session under one of the path's code pages, the profile's own in
    // half the scenarios.
    if (shapes_.CodePages.size() > 1 && Allowed("code page") && random_.Chance(50)) {
      const TCodePage& page = random_.Pick(shapes_.CodePages);
      s_.Session.CodePage = page.Name;
      s_.Session.Utf8 = page.Utf8;
    }
  }

  std::string DrawText(int length, bool key, bool zeroByte) {
    std::string text;
    const int form = random_.Below(100);  // letters, the marked characters, the whole code page
    for (int i = 0; i < length; ++i)
      text += key         ? random_.Pick(kKeyLetters)
              : form < 60 ? random_.Pick(kLetters)
              : form < 80 || !Allowed("text over the whole code page")
                  ? random_.Pick(random_.Chance(50) ? kMarked : kLetters)
                  : random_.Pick(CodePage());
    if (!Allowed("text with a control byte"))
      for (char& c : text)
        if (c != '\0' && static_cast<unsigned char>(c) < 0x20) c = 'x';
    if (!key && length >= 2 && random_.Chance(10)) text.back() = ' ';
    if (zeroByte && length >= 1 && random_.Chance(8))
      text[static_cast<size_t>(random_.Below(length))] = '\0';
    return text;
  }

  // Another program stores a zero byte wherever the engine's texts hold
  // one; the user types one only where the path's texts do.
  bool ZeroBytesAllowed(bool step) const {
    return (engine_.TextHoldsZeroByte || !step) && family_ != TFamily::kPostgreSQL &&
           Allowed("text with a zero byte");
  }

  // A value of the column; `key` draws from a small set so that rows
  // meet, `step` is a value the user types (else one another program
  // stored).
  TGenValue DrawValue(const TGenColumn& c, bool key, bool step) {
    static const std::vector<std::string> dates = {
        "2024-01-01", "1999-12-31", "2005-03-15", "2024-02-29", "1970-01-01", "2038-01-19",
        "0001-01-01", "9999-12-31", "1899-12-30", "1900-02-28", "1582-10-15", "2100-03-01"};
    static const std::vector<std::string> times = {"10:00:00", "23:59:59", "00:00:00", "12:30:45"};
    switch (c.Kind) {
      case TKind::kInt:
        if (key) return V(std::to_string(random_.Below(10)));
        return V(
            random_.Pick(std::vector<std::string>{"0", "1", "2", "3", "5", "7", "10", "42", "-1",
                                                  "-100", "2147483647", "9", "-2147483647"}));
      case TKind::kBigInt:
        if (key)
          return V(
              random_.Pick(std::vector<std::string>{"1", "2", "3", "4", "9000000000000000123"}));
        return V(random_.Pick(std::vector<std::string>{
            "0", "1", "-1", "9000000000000000123", "-9000000000000000000", "12345678901",
            "9223372036854775807", "-9223372036854775807"}));
      case TKind::kVarchar:
      case TKind::kChar: {
        if (key)
          return Widened(
              DrawText(1 + random_.Below(std::min(c.Width, 3)), true, ZeroBytesAllowed(step)),
              true);
        int length = random_.Below(std::max(1, c.Width - 1));
        // (Past the width less often where posts are held: the runner judges
        // what the layer shows of such a post only once it is written.)
        const int form = random_.Below(100);
        if (blankEdits_ && step && c.Kind == TKind::kVarchar && !cached_ &&
            !(locatedByValues_ && !Allowed("text past its width in a row located by values")) &&
            random_.Chance(60)) {
          // (Most often by a single blank, the least a cut can drop.)
          std::string text = DrawText(c.Width, false, ZeroBytesAllowed(step));
          text.append(random_.Chance(70) ? 1 : 2 + random_.Below(2), ' ');
          return Widened(text, false);
        }
        if (form < 25)
          length = std::max(0, c.Width - random_.Below(2));
        else if (form < (cached_ ? 32 : 65) && step && Allowed("text past its width") &&
                 !(locatedByValues_ && !Allowed("text past its width in a row located by values")))
          length = c.Width + 1 + random_.Below(3);
        else if (form < 70)
          length = 0;
        std::string text = DrawText(length, false, ZeroBytesAllowed(step));
        // Past the width by blanks only: some engines store the text cut
        // (most of them by a single blank, the least a cut can drop).
        if (length > c.Width && random_.Chance(70) && Allowed("text past its width by blanks")) {
          if (random_.Chance(70)) text.resize(static_cast<size_t>(c.Width) + 1);
          for (size_t k = static_cast<size_t>(c.Width); k < text.size(); ++k) text[k] = ' ';
        }
        if (length > c.Width && !Allowed("text past its width by blanks") &&
            text.find_first_not_of(' ', static_cast<size_t>(c.Width)) == std::string::npos)
          text.back() = 'x';
        if (c.Kind == TKind::kChar && step && !Allowed("trailing blanks in a CHAR"))
          while (!text.empty() && text.back() == ' ') text.pop_back();
        return Widened(text, false);
      }
      case TKind::kLongText:
        return Widened(DrawText(random_.Chance(3)    ? 1000 + random_.Below(1000)
                                : random_.Chance(10) ? 100 + random_.Below(40)
                                                     : random_.Below(40),
                                false, ZeroBytesAllowed(step)),
                       false);
      case TKind::kBinary: {
        // Every byte; now and then a long value, or none (where empty
        // bytes are drawn).
        std::string bytes;
        int length = 1 + random_.Below(12);
        if (random_.Chance(4)) length = 1000 + random_.Below(2000);
        if (random_.Chance(6) && Allowed(step ? "empty bytes" : "stored empty bytes")) length = 0;
        const bool high = random_.Chance(50);
        for (int i = 0; i < length; ++i)
          bytes += static_cast<char>(high ? random_.Below(256) : 0x21 + random_.Below(0x5e));
        return V(bytes);
      }
      case TKind::kDecimal:
        return V(
            random_.Pick(std::vector<std::string>{"12.34", "-0.50", "0.00", "99999999.99", "1.10",
                                                  "3.00", "0.01", "-99999999.99", "-0.01"}));
      case TKind::kDouble:
        if (key)
          return V(random_.Pick(
              std::vector<std::string>{"0.1", "0.10000000000000002", "2.5", "-1.5", "3"}));
        if (shapes_.FloatsShownRounded && random_.Chance(20)) return V("1e308");
        if (!shapes_.OddDoubles.empty() && Allowed("odd double") && random_.Chance(15))
          return V(random_.Pick(shapes_.OddDoubles));
        // Whole numbers a single float does not hold, more often: located by
        // their digits where the path renders fractions inexactly, they
        // must be bound as the doubles they are.
        if (random_.Chance(20))
          return V(random_.Pick(std::vector<std::string>{"16777217", "2147483647", "-16777219"}));
        return V(random_.Pick(std::vector<std::string>{
            "0.1", "2.5", "-1.5", "1e10", "0.10000000000000002", "3", "1234567.125", "-0.001",
            shapes_.FloatsShownRounded ? "1e308" : "1.7976931348623157e308", "-1e-300",
            // (Firebird's client takes no literal of a subnormal float.)
            family_ == TFamily::kFirebird ? "1e-300" : "4.9406564584124654e-324",
            "123456789012345678",
            // (The first whole number a single float does not hold: located
            // by its digits where the path renders fractions inexactly.)
            "16777217"}));
      case TKind::kSingle:
        // (Values a single float holds exactly.)
        return V(random_.Pick(std::vector<std::string>{"0.5", "2.25", "-3", "1024.75", "0.125",
                                                       "-0.0078125", "65536"}));
      case TKind::kDate: {
        // (Another program stores dates before Christ and the endless ones
        // where the engine has them.)
        if (!step && family_ == TFamily::kPostgreSQL && Allowed("date before Christ") &&
            (!otherChange_ || Allowed("date before Christ stored by another program")) &&
            random_.Chance(15))
          return V(random_.Pick(
              std::vector<std::string>{"0044-03-15 BC", "4713-01-01 BC", "infinity", "-infinity"}));
        std::string date = random_.Pick(dates);
        if (date == "1899-12-30" && !Allowed("day zero")) date = "1900-01-01";
        return V(date);
      }
      case TKind::kTimestamp: {
        // (The first six dates are near today.)
        const bool far = Allowed("moment far from today");
        std::string date =
            dates[static_cast<size_t>(random_.Below(far ? static_cast<int>(dates.size()) : 6))];
        if (date == "1899-12-30" && !Allowed("day zero")) date = "1900-01-01";
        return V(date + " " + random_.Pick(times));
      }
      case TKind::kOffsetTimestamp: {
        // Far from any change of daylight saving time.
        static const std::vector<std::string> days = {"2024-01-15", "2023-11-20", "2024-07-15",
                                                      "2005-03-15"};
        std::string moment = random_.Pick(days) + " " + random_.Pick(times);
        if (!step && random_.Chance(40))
          moment += random_.Pick(std::vector<std::string>{"+00", "+01", "+02", "-05"});
        return V(moment);
      }
      default:
        return MoreValue(c.Kind, step);
    }
    return Null();
  }

  // A value of a kind of the engine's own, as its text.
  TGenValue MoreValue(TKind kind, bool step) {
    auto pick = [&](std::vector<std::string> values) { return V(random_.Pick(values)); };
    switch (kind) {
      case TKind::kUnsignedBigInt:
        return pick({"0", "1", "18446744073709551615", "18446744073709551614",
                     "9223372036854775808", "9223372036854775807", "4294967296"});
      case TKind::kUnsignedInt:
        return pick({"0", "1", "4294967295", "4294967294", "2147483648", "2147483647"});
      case TKind::kWideDecimal:
        switch (family_) {
          case TFamily::kMariaDB:
            return pick({"12345678901234567890123456789012345.000000000000000000000000000001",
                         "-99999999999999999999999999999999999.999999999999999999999999999999",
                         "99999999999999999999999999999999999.999999999999999999999999999999",
                         "0.000000000000000000000000000001", "1.5", "0", "-0.5"});
          case TFamily::kPostgreSQL:
            return pick({"98765432109876543210987654321.123456789",
                         "-12345678901234567890123456789012345678901",
                         "0.00000000000000000000000000000000000000001",
                         "123456789012345678901234567890123456789.5", "1.50", "0", "-0.5"});
          default:
            return pick({"-999999999.000000001", "999999999.999999999", "0.000000001",
                         "123456789.123456789", "1.5", "0"});
        }
      case TKind::kTime:
        return pick({"838:59:59", "-838:59:59", "25:00:00", "-01:30:00", "00:00:00", "12:34:56",
                     "100:00:01"});
      case TKind::kFractionTimestamp:
        // (The user types a TDateTime, which holds milliseconds; another
        // program stores microseconds too.)
        if (step)
          return pick({"2024-01-15 10:20:30.123", "2024-01-15 10:20:30.5",
                       "1999-12-31 23:59:59.999", "2024-01-15 00:00:00.001",
                       "2024-02-29 12:00:00"});
        return pick({"2024-01-15 10:20:30.123456", "2024-01-15 10:20:30.5",
                     "1999-12-31 23:59:59.999999", "2024-01-15 00:00:00.000001",
                     "2024-02-29 12:00:00", "2005-03-15 08:00:00.25"});
      case TKind::kUuid:
        return pick({"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", "00000000-0000-0000-0000-000000000000",
                     "ffffffff-ffff-ffff-ffff-ffffffffffff",
                     "123e4567-e89b-12d3-a456-426614174000"});
      case TKind::kBoolean:
        // (MariaDB's BOOLEAN is a number: a text "true" is no value of it.)
        return family_ == TFamily::kMariaDB ? pick({"1", "0"}) : pick({"true", "false"});
      case TKind::kBit:
        return pick({"10100101", "00000000", "11111111", "00000001"});
      case TKind::kEnum:
        return pick({"a", "b", "x y", "ab"});
      case TKind::kSet:
        return pick({"a", "a,b", "", "b,c", "a,b,c"});
      case TKind::kJson:
        return pick({"{\"a\": 1}", "[1, 2, 3]", "null", "\"x y\"", "{}",
                     "{\"b\": [2, {\"c\": null}]}", "1.5"});
      case TKind::kInterval:
        return pick(
            {"1 day 02:03:04", "-3 mons", "1 year 2 mons", "00:00:00.5", "-00:00:01", "00:00:00"});
      case TKind::kMoney:
        if (Allowed("money past a double's digits") && random_.Chance(30))
          return pick({"92233720368547758.07", "-92233720368547758.08", "12345678901234567.89"});
        return pick({"12.34", "-1.50", "0.00", "1234567.89"});
      case TKind::kIntArray:
        return pick({"{1,2,3}", "{}", "{-2147483648,NULL}", "{{1,2},{3,4}}"});
      case TKind::kTextArray:
        return pick({"{a,\"b c\"}", "{}", "{NULL,x}", "{\"\"}", "{\"a,b\",\"{\"}"});
      default:
        return Null();
    }
  }

  // A text drawn from the code page, in a UTF-8 session now and then with
  // letters beyond it in place of some of its characters (blanks kept
  // where they are: past a width, at the end).
  TGenValue Widened(const std::string& text, bool key) {
    if (!s_.Session.Utf8 || !Allowed("text beyond the code page") || !random_.Chance(50))
      return V(text);
    std::string wide;
    for (char c : text) {
      if (c != ' ' && c != '\0' && random_.Chance(key ? 40 : 30))
        wide += random_.Pick(key ? kWideKeyLetters : kWideLetters);
      else
        wide += Cp1250ToUtf8(std::string(1, c));
    }
    return U(wide);
  }

  void DrawRows() {
    const TGenTable& t = s_.Table;
    const int rows = random_.Chance(10) ? 0 : 1 + random_.Below(6);
    for (int r = 0; r < rows; ++r) {
      // Now and then a row alike an earlier one but in one column: the
      // key's last (the rest of a composite key stays) or, without a key,
      // any one column or none. Only that column tells such rows apart,
      // so every column that names a row must count. Most often beside a
      // key the server fills, and beside one the WHERE of every column
      // must add back (DrawWhereMode) more often still.
      const std::vector<TGenValue>* alike =
          r > 0 && random_.Chance(readOnlyKeyInWhereAll_        ? 85
                                  : t.Fill != TKeyFill::kNone ? 65
                                                              : 40)
              ? &s_.Rows[static_cast<size_t>(random_.Below(r))]
              : nullptr;
      const int count = static_cast<int>(t.Columns.size());
      const int drawn = !alike               ? -1
                        : !t.Key.empty()     ? t.Key.back()
                        : random_.Chance(70) ? random_.Below(count)
                                             : -1;
      std::vector<TGenValue> row;
      for (int i = 0; i < count; ++i) {
        const TGenColumn& c = t.Columns[static_cast<size_t>(i)];
        if (alike && i != drawn) {
          row.push_back((*alike)[static_cast<size_t>(i)]);
        } else if (c.ComputedFrom >= 0) {
          row.push_back(Null());
        } else if (IsFilledKey(i)) {
          const bool numbered = t.Fill == TKeyFill::kAutoIncrement || t.Fill == TKeyFill::kRowid ||
                                t.Fill == TKeyFill::kRowidAutoincrement;
          if (t.Fill == TKeyFill::kPlusTrigger || (numbered && random_.Chance(30)))
            row.push_back(V(std::to_string(1 + random_.Below(9))));
          else
            row.push_back(Null());
        } else if (IsKey(i)) {
          row.push_back(DrawValue(c, true, false));
        } else if (zeroDates_ && (c.Kind == TKind::kDate || c.Kind == TKind::kTimestamp) &&
                   random_.Chance(35)) {
          row.push_back(V(c.Kind == TKind::kDate ? "0000-00-00" : "0000-00-00 00:00:00"));
        } else if (!c.NotNull && random_.Chance(15)) {
          row.push_back(Null());
        } else {
          row.push_back(DrawValue(c, false, false));
        }
      }
      s_.Rows.push_back(row);
    }
  }

  // Whether a column the server computes is computed from the column (an
  // insert sets it then: the computed value must be read back).
  bool ComputedFrom(int i) const {
    return std::any_of(s_.Table.Columns.begin(), s_.Table.Columns.end(),
                       [&](const TGenColumn& c) { return c.ComputedFrom == i; });
  }

  // Whether an insert may leave the column unset (the server fills,
  // computes or defaults it, or it takes NULL).
  bool MayStayUnset(int i) const {
    const TGenColumn& c = s_.Table.Columns[static_cast<size_t>(i)];
    if (c.ComputedFrom >= 0) return true;
    if (IsFilledKey(i)) return s_.Table.Fill != TKeyFill::kPlusTrigger;
    return !IsKey(i) && (!c.NotNull || !c.Default.empty());
  }

  void DrawQuery() {
    TGenQuery& q = s_.Query;
    const TGenTable& t = s_.Table;
    const int count = static_cast<int>(t.Columns.size());
    const int join = Choose({{92, true}, {4, Allowed("self-join")}, {4, Allowed("second table")}});
    q.Join = join == 1 ? TJoin::kSelf : join == 2 ? TJoin::kSecond : TJoin::kNone;
    if (Allowed("subset select") && random_.Chance(25)) {
      for (int i = 0; i < count; ++i)
        if (!MayStayUnset(i) || IsKey(i) || random_.Chance(60)) q.Columns.push_back(i);
    } else if (random_.Chance(50)) {
      for (int i = 0; i < count; ++i) q.Columns.push_back(i);
      if (random_.Chance(30))
        for (int i = count - 1; i > 0; --i)
          std::swap(q.Columns[static_cast<size_t>(i)],
                    q.Columns[static_cast<size_t>(random_.Below(i + 1))]);
    }
    q.Aliased = Allowed("aliased query") && random_.Chance(25);
    q.Expression = Allowed("expression column") && random_.Chance(12);
    const int where =
        Choose({{78, true}, {12, Allowed("subquery")}, {10, Allowed("not null filter")}});
    q.Where = where == 1 ? TWhere::kSubquery : where == 2 ? TWhere::kNotNull : TWhere::kAll;
    if (Allowed("order and limit") && random_.Chance(30)) {
      std::vector<int> sortable;
      for (int i = 0; i < count; ++i) {
        const TKind kind = t.Columns[static_cast<size_t>(i)].Kind;
        if (kind != TKind::kBinary && kind != TKind::kLongText) sortable.push_back(i);
      }
      if (!sortable.empty()) {
        q.OrderBy = random_.Pick(sortable);
        q.Descending = random_.Chance(50);
        if (random_.Chance(25)) q.Limit = 1 + random_.Below(4);
      }
    }
    q.With = Allowed("with query") && random_.Chance(12);
  }

  std::vector<int> Selected() const {
    std::vector<int> columns = s_.Query.Columns;
    if (columns.empty())
      for (size_t i = 0; i < s_.Table.Columns.size(); ++i) columns.push_back(static_cast<int>(i));
    return columns;
  }
  bool Writable(int i) const {
    return s_.Table.Columns[static_cast<size_t>(i)].ComputedFrom < 0 &&
           !(IsFilledKey(i) && s_.Table.Fill == TKeyFill::kIdentityAlways);
  }
  // A value the user types into the column: now and then NULL.
  TGenValue StepValue(int i) {
    const TGenColumn& c = s_.Table.Columns[static_cast<size_t>(i)];
    if (!IsKey(i) && !c.NotNull && random_.Chance(10)) return Null();
    // A NULL the server refuses (a MariaDB server without strict mode
    // stores a NOT NULL column's implicit default instead).
    if (!IsKey(i) && c.NotNull && family_ != TFamily::kMariaDB && Allowed("null into not null") &&
        random_.Chance(4))
      return Null();
    // A key the server numbers, typed by the user: far from its numbers (a
    // sequence or counter does not follow such a key).
    if (IsFilledKey(i) && s_.Table.Fill != TKeyFill::kPlusTrigger)
      return V(std::to_string(1000 + random_.Below(50)));
    return DrawValue(c, IsKey(i), true);
  }
  // Whether the key locates its row by the engine's exact comparison (so
  // another program can name the row by it).
  bool KeyNamesRows() const {
    if (s_.Table.Key.empty()) return false;
    for (int i : s_.Table.Key) {
      const TKind kind = s_.Table.Columns[static_cast<size_t>(i)].Kind;
      if (kind == TKind::kDouble || kind == TKind::kSingle) return false;
    }
    const std::vector<int> selected = Selected();
    for (int i : s_.Table.Key)
      if (std::find(selected.begin(), selected.end(), i) == selected.end()) return false;
    return true;
  }

  // Whether the WHERE of every column names the column by its value: one
  // the query reads, of a kind whose values the path compares exactly.
  bool NamesRowInWhere(int i, const std::vector<int>& selected) const {
    const TKind kind = s_.Table.Columns[static_cast<size_t>(i)].Kind;
    const auto& inexact = shapes_.InexactKinds;
    return std::find(selected.begin(), selected.end(), i) != selected.end() &&
           std::find(inexact.begin(), inexact.end(), kind) == inexact.end() &&
           (kind == TKind::kInt || kind == TKind::kBigInt || kind == TKind::kVarchar ||
            kind == TKind::kChar || kind == TKind::kDate);
  }

  // Whether a key column is of a kind the path may not locate a row by.
  bool InexactKey() const {
    const auto& inexact = shapes_.InexactKinds;
    return std::any_of(s_.Table.Key.begin(), s_.Table.Key.end(), [&](int k) {
      return std::find(inexact.begin(), inexact.end(),
                       s_.Table.Columns[static_cast<size_t>(k)].Kind) != inexact.end();
    });
  }

  void DrawSteps() {
    const std::vector<int> selected = Selected();
    locatedByValues_ =
        s_.Table.Key.empty() || std::any_of(s_.Table.Key.begin(), s_.Table.Key.end(), [&](int k) {
          return std::find(selected.begin(), selected.end(), k) == selected.end();
        });
    std::vector<int> keys, others;
    for (int i : selected) {
      if (!Writable(i)) continue;
      if (IsKey(i) && IsFilledKey(i) && !Allowed("edit of a filled key")) continue;
      (IsKey(i) ? keys : others).push_back(i);
    }
    const bool whereAll = s_.Modes.Where == TWhereMode::kAll;
    // (Held posts: at least two, which an apply writes in turn.)
    const int steps = (cached_ ? 2 : 1) + random_.Below(8);
    int rows = static_cast<int>(s_.Rows.size());
    bool inserted = false;
    for (int n = 0; n < steps; ++n) {
      TGenStep step;
      const int kind = Choose({{34, Allowed("edit") && !others.empty()},
                               {22, Allowed("insert")},
                               {12, Allowed("delete")},
                               {7, Allowed("cancel") && !others.empty()},
                               {7, Allowed("refresh")},
                               {10, Allowed("key edit") && !keys.empty()}});
      if (kind < 0) break;
      step.Kind = kind == 1   ? TStepKind::kInsert
                  : kind == 2 ? TStepKind::kDelete
                  : kind == 3 ? TStepKind::kCancel
                  : kind == 4 ? TStepKind::kRefresh
                              : TStepKind::kEdit;
      step.Row = 1 + random_.Below(std::max(1, rows));
      // Row 0: the row the last insert made.
      if (inserted && Allowed("edit of a new row") && random_.Chance(40)) step.Row = 0;
      switch (kind) {
        case 0:
        case 3: {
          const int sets = 1 + random_.Below(std::min(2, static_cast<int>(others.size())));
          std::vector<int> pool = others;
          for (int k = 0; k < sets; ++k) {
            size_t at = static_cast<size_t>(random_.Below(static_cast<int>(pool.size())));
            // (A VARCHAR more often: the text an engine stores cut by
            // blanks past its width must be the one the layer shows.)
            const auto text = std::find_if(pool.begin(), pool.end(), [&](int i) {
              return s_.Table.Columns[static_cast<size_t>(i)].Kind == TKind::kVarchar;
            });
            if (text != pool.end() && random_.Chance(blankEdits_ ? 85 : 40))
              at = static_cast<size_t>(text - pool.begin());
            step.Sets.push_back({pool[at], StepValue(pool[at])});
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
          }
          break;
        }
        case 5: {
          const int key = random_.Pick(keys);
          step.Sets.push_back({key, StepValue(key)});
          if (!others.empty() && random_.Chance(30)) {
            const int other = random_.Pick(others);
            step.Sets.push_back({other, StepValue(other)});
          }
          break;
        }
        case 1:
          for (int i : selected) {
            if (!Writable(i)) continue;
            if (IsFilledKey(i) && s_.Table.Fill != TKeyFill::kPlusTrigger) {
              if (!Allowed("insert of a filled key") || !random_.Chance(15)) continue;
              step.Sets.push_back({i, StepValue(i)});
            } else if (!MayStayUnset(i) || ComputedFrom(i) || random_.Chance(60)) {
              step.Sets.push_back(
                  {i, IsFilledKey(i) ? V(std::to_string(random_.Below(10))) : StepValue(i)});
            }
          }
          if (step.Sets.empty() && !Allowed("insert of no value")) continue;
          ++rows;
          inserted = true;
          break;
        default:
          break;
      }
      if ((step.Kind == TStepKind::kEdit || step.Kind == TStepKind::kDelete) &&
          s_.Query.Join == TJoin::kNone && KeyNamesRows() &&
          (!InexactKey() ||
           Allowed("other program's change beside a key the path cannot locate by")) &&
          random_.Chance(whereAll ? 50 : 20)) {
        std::vector<int> changeable, named;
        for (int i = 0; i < static_cast<int>(s_.Table.Columns.size()); ++i)
          if (!IsKey(i) && Writable(i)) {
            changeable.push_back(i);
            if (NamesRowInWhere(i, selected)) named.push_back(i);
          }
        const int other =
            Choose({{whereAll ? 85 : 60, Allowed("other program's change") && !changeable.empty()},
                    {whereAll ? 15 : 40, Allowed("other program's delete")}});
        if (other == 0) {
          step.Other = TOther::kChange;
          // (In the WHERE of every column mostly one of the columns it
          // names by their values.)
          const int column = whereAll && !named.empty() && random_.Chance(80)
                                 ? random_.Pick(named)
                                 : random_.Pick(changeable);
          otherChange_ = true;
          TGenValue value = DrawValue(s_.Table.Columns[static_cast<size_t>(column)], false, false);
          otherChange_ = false;
          step.OtherSet = {column, value};
        } else if (other == 1) {
          step.Other = TOther::kDelete;
        }
      }
      s_.Steps.push_back(step);
    }
  }

  uint64_t seed_;
  TRandom random_;
  const TEngineProfile& engine_;
  const TGeneratorShapes& shapes_;
  TFamily family_;
  bool dataset_ = false;
  // The posts are held as cached updates (generator_modes.cpp).
  bool cached_ = false;
  // Edits to a VARCHAR past its width by blanks, drawn more often.
  bool blankEdits_ = false;
  bool zeroDates_ = false;
  bool exactOnly_ = false;
  // In the WHERE of every column, a key the server numbers that the
  // result may not write (DrawWhereMode).
  bool readOnlyKeyInWhereAll_ = false;
  // A value another program stores while the scenario's result is open.
  bool otherChange_ = false;
  // The rows of the query are located by their values (no key, or a key
  // the query does not read).
  bool locatedByValues_ = false;
  TScenario s_;
};

}  // namespace

TScenario DrawScenario(uint64_t seed, const TEngineProfile& engine) {
  TScenario scenario = TDrawer(seed, engine).Draw();
  DrawModes(seed, engine, scenario);
  scenario.Name = "seed " + std::to_string(seed);
  return scenario;
}

}  // namespace generator
