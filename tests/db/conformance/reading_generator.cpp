#include "tests/db/conformance/reading_generator.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/variant.h"
#include "tests/db/conformance/generator_draw.h"

namespace reading_generator {
namespace {

using generator::TRandom;

// --- The model's Czech rules ----------------------------------------------------

// The letters of the tables, each lower-case letter above its upper-case one.
const std::string kLower = "aábcčdďeéěfghiíjklmnňoópqrřsštťuúůvwxyýzž";
const std::string kUpper = "AÁBCČDĎEÉĚFGHIÍJKLMNŇOÓPQRŘSŠTŤUÚŮVWXYÝZŽ";
// The letters in Czech order ("#" stands for "ch").
const std::string kOrder = "abcčdefgh#ijklmnopqrřsštuvwxyzž";
// The accented forms of other letters: form, base letter, accent (1 acute,
// 2 caron, 3 ring).
struct TAccented {
  char Form, Base;
  int Accent;
};
const TAccented kAccented[] = {{'á', 'a', 1}, {'ď', 'd', 2}, {'é', 'e', 1}, {'ě', 'e', 2},
                               {'í', 'i', 1}, {'ň', 'n', 2}, {'ó', 'o', 1}, {'ť', 't', 2},
                               {'ú', 'u', 1}, {'ů', 'u', 3}, {'ý', 'y', 1}};

char ModelLower(char c) {
  const size_t at = kUpper.find(c);
  return at == std::string::npos ? c : kLower[at];
}

char ModelUpper(char c) {
  const size_t at = kLower.find(c);
  return at == std::string::npos ? c : kUpper[at];
}

std::string ModelUpper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = ModelUpper(c);
  return out;
}

struct TWeight {
  int Primary, Accent, Upper;
};

std::vector<TWeight> Weights(const std::string& text) {
  std::vector<TWeight> weights;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char lower = ModelLower(c);
    const int upper = lower != c ? 1 : 0;
    if (lower == 'c' && i + 1 < text.size() && ModelLower(text[i + 1]) == 'h') {
      const int upperH = ModelLower(text[i + 1]) != text[i + 1] ? 1 : 0;
      weights.push_back({1000 + static_cast<int>(kOrder.find('#')), 0, upper + 2 * upperH});
      ++i;
      continue;
    }
    char base = lower;
    int accent = 0;
    for (const TAccented& a : kAccented)
      if (a.Form == lower) base = a.Base, accent = a.Accent;
    if (kOrder.find(base) != std::string::npos)
      weights.push_back({1000 + static_cast<int>(kOrder.find(base)), accent, upper});
    else if (c >= '0' && c <= '9')
      weights.push_back({500 + (c - '0'), 0, 0});
    else
      weights.push_back({static_cast<unsigned char>(c), 0, 0});
  }
  return weights;
}

int Sign(int d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// The Czech order of two texts: every letter first, then every accent, then
// every case; texts alike in all three by their bytes.
int CzechCompare(const std::string& a, const std::string& b) {
  const std::vector<TWeight> wa = Weights(a), wb = Weights(b);
  for (int level = 0; level < 3; ++level) {
    for (size_t i = 0;; ++i) {
      if (i == wa.size() || i == wb.size()) {
        if (wa.size() != wb.size()) return i == wa.size() ? -1 : 1;
        break;
      }
      const TWeight& x = wa[i];
      const TWeight& y = wb[i];
      const int d = level == 0   ? x.Primary - y.Primary
                    : level == 1 ? x.Accent - y.Accent
                                 : x.Upper - y.Upper;
      if (d) return Sign(d);
    }
  }
  return Sign(a.compare(b));
}

// A piece of a LIKE pattern: "*", "?", a set "[...]" (its characters and
// ranges, "[!...]" or "[^...]" negated) or a character that stands for
// itself ("_" and "%" among them: SQL's wildcards are none here).
struct TPatternPiece {
  char Kind = 'c';  // '*', '?', '[' or 'c'
  char Character = 0;
  std::vector<std::pair<unsigned char, unsigned char>> Ranges;  // a set's, low to high
  bool Negated = false;
};

// The pieces of a lower-cased pattern; false for a set the grammar does not
// close or name (a text no pattern of that form matches).
bool PatternPieces(const std::string& p, std::vector<TPatternPiece>& pieces) {
  for (size_t i = 0; i < p.size(); ++i) {
    TPatternPiece piece;
    if (p[i] == '*' || p[i] == '?') {
      piece.Kind = p[i];
    } else if (p[i] != '[') {
      piece.Character = p[i];
    } else {
      piece.Kind = '[';
      ++i;
      if (i < p.size() && (p[i] == '!' || p[i] == '^')) piece.Negated = true, ++i;
      if (i >= p.size() || p[i] == ']') return false;
      for (; i < p.size() && p[i] != ']'; ++i) {
        const auto first = static_cast<unsigned char>(p[i]);
        if (i + 1 < p.size() && p[i + 1] == '-') {
          if (i + 2 >= p.size() || p[i + 2] == ']') return false;
          const auto last = static_cast<unsigned char>(p[i + 2]);
          piece.Ranges.push_back({std::min(first, last), std::max(first, last)});
          i += 2;
        } else {
          piece.Ranges.push_back({first, first});
        }
      }
      if (i >= p.size()) return false;
    }
    pieces.push_back(piece);
  }
  return true;
}

// LIKE: "*" any run, "?" one character, "[...]" one character of a set;
// every other character itself, all without case.
bool ModelLike(const std::string& pattern, const std::string& text) {
  std::string p = pattern, t = text;
  for (char& c : p) c = ModelLower(c);
  for (char& c : t) c = ModelLower(c);
  std::vector<TPatternPiece> pieces;
  if (!PatternPieces(p, pieces)) return false;
  const auto admits = [](const TPatternPiece& piece, char c) {
    if (piece.Kind == '?') return true;
    if (piece.Kind == 'c') return piece.Character == c;
    const auto u = static_cast<unsigned char>(c);
    bool in = false;
    for (const auto& [low, high] : piece.Ranges) in = in || (u >= low && u <= high);
    return in != piece.Negated;
  };
  const size_t n = pieces.size();
  std::vector<std::vector<bool>> match(n + 1, std::vector<bool>(t.size() + 1, false));
  match[n][t.size()] = true;
  for (size_t i = n; i-- > 0;)
    for (size_t j = t.size() + 1; j-- > 0;) {
      if (pieces[i].Kind == '*')
        match[i][j] = match[i + 1][j] || (j < t.size() && match[i][j + 1]);
      else
        match[i][j] = j < t.size() && admits(pieces[i], t[j]) && match[i + 1][j + 1];
    }
  return match[0][0];
}

// --- The table's fields -------------------------------------------------------------

const std::vector<std::string> kTextFields = {"název", "druh"};
const std::vector<std::string> kFields = {"název", "druh", "čís", "datum"};

// A field's value of a row as a text ("" for none), and whether it is null.
std::optional<std::string> ValueOf(const TReadRow& row, const std::string& field) {
  if (field == "název") return row.Name;
  if (field == "druh") return row.Kind;
  if (field == "datum") return row.Date;
  if (field == "čís" && row.Number) return std::to_string(*row.Number);
  return std::nullopt;
}

// A row's order by one field: null first, texts in Czech order, numbers by
// value, dates by their digits.
int CompareField(const TReadRow& a, const TReadRow& b, const std::string& field) {
  const std::optional<std::string> x = ValueOf(a, field), y = ValueOf(b, field);
  if (!x || !y) return x ? 1 : y ? -1 : 0;
  if (field == "čís") return Sign(*a.Number - *b.Number);
  if (field == "datum") return Sign(x->compare(*y));
  return CzechCompare(*x, *y);
}

// --- Filters: drawn fully parenthesized, read back by the model -------------------

// A text as a filter's literal: a quote doubled, a backslash escaped.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("''") : c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out + "'";
}

// A text as the engine's SQL literal: a quote doubled, and on MariaDB (whose
// strings read backslash escapes) a backslash too.
std::string SqlQuoted(const std::string& text, bool backslashes) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' || (backslashes && c == '\\') ? std::string(2, c) : std::string(1, c);
  return out + "'";
}

// Evaluates the filter text for a row; raises std::runtime_error for a
// text of no form the generator writes.
class TFilterModel {
 public:
  TFilterModel(const std::string& text, const TReadRow& row) : text_(text), row_(row) {}
  bool Evaluate() {
    const bool result = Expression();
    if (at_ != text_.size()) Fail();
    return result;
  }

 private:
  [[noreturn]] void Fail() { throw std::runtime_error("the model cannot read: " + text_); }
  bool Take(const std::string& word) {
    if (text_.compare(at_, word.size(), word) != 0) return false;
    at_ += word.size();
    return true;
  }
  bool Parenthesized() {
    if (!Take("(")) Fail();
    const bool value = Expression();
    if (!Take(")")) Fail();
    return value;
  }
  bool Expression() {
    if (Take("NOT ")) return !Parenthesized();
    if (text_.compare(at_, 1, "(") == 0) {
      const bool left = Parenthesized();
      if (Take(" AND ")) return Parenthesized() && left;
      if (Take(" OR ")) return Parenthesized() || left;
      Fail();
    }
    return Atom();
  }
  std::string Name() {
    const size_t end = text_.find(' ', at_);
    if (end == std::string::npos) Fail();
    const std::string name = text_.substr(at_, end - at_);
    at_ = end + 1;
    return name;
  }
  std::string Literal() {
    if (!Take("'")) Fail();
    std::string value;
    for (;;) {
      if (at_ >= text_.size()) Fail();
      const char c = text_[at_++];
      if (c == '\\' && at_ < text_.size()) {
        value += text_[at_++];
      } else if (c != '\'') {
        value += c;
      } else if (at_ < text_.size() && text_[at_] == '\'') {
        value += c;
        ++at_;
      } else {
        return value;
      }
    }
  }
  int Number() {
    const size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    if (at_ == start) Fail();
    return std::stoi(text_.substr(start, at_ - start));
  }
  bool Atom() {
    const std::string field = Name();
    const std::optional<std::string> value = ValueOf(row_, field);
    if (Take("IS NOT NULL")) return value.has_value();
    if (Take("IS NULL")) return !value.has_value();
    // LIKE reads a null as the empty text.
    if (Take("LIKE ")) return ModelLike(Literal(), value.value_or(""));
    std::string op;
    for (const char* o : {"<> ", ">= ", "= ", "< "})
      if (Take(o)) op = o;
    if (op.empty()) Fail();
    // A null is less than any value.
    int order;
    if (field == "čís") {
      const int number = Number();
      order = row_.Number ? Sign(*row_.Number - number) : -1;
    } else {
      const std::string literal = Literal();
      order = value ? CzechCompare(*value, literal) : -1;
    }
    if (op == "= ") return order == 0;
    if (op == "<> ") return order != 0;
    if (op == "< ") return order < 0;
    return order >= 0;
  }

  const std::string& text_;
  const TReadRow& row_;
  size_t at_ = 0;
};

// The fields of a sort list, each with its direction.
std::vector<std::pair<std::string, bool>> SortSpec(const std::string& text) {
  std::vector<std::pair<std::string, bool>> spec;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (!word.empty() && word.back() == ',') word.pop_back();
    if (word == "DESC" || word == "ASC") {
      if (!spec.empty()) spec.back().second = word == "ASC";
      continue;
    }
    spec.push_back({word, true});
  }
  return spec;
}

std::vector<std::string> KeyFields(const std::string& text) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : text + ";") {
    if (c == ';') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  return fields;
}

// Whether the row matches the key values as Locate compares them.
bool ModelMatches(const TReadRow& row, const TReadStep& step) {
  const std::vector<std::string> fields = KeyFields(step.Text);
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::optional<std::string>& key = step.Values[i];
    const std::optional<std::string> value = ValueOf(row, fields[i]);
    if (!key || !value) {
      if (key.has_value() != value.has_value()) return false;
      continue;
    }
    if (fields[i] == "čís" && !step.PartialKey) {
      if (std::stoi(*key) != *row.Number) return false;
      continue;
    }
    std::string k = *key, v = *value;
    if (step.CaseInsensitive) k = ModelUpper(k), v = ModelUpper(v);
    if (step.PartialKey ? v.compare(0, k.size(), k) != 0 : v != k) return false;
  }
  return true;
}

// --- Drawing ----------------------------------------------------------------------------

// Words in Czech order's trouble spots: ch after h, č after c, accents and
// case only after the letters, a quote.
const std::vector<std::string> kWords = {
    "Ano",   "Cena",  "Čert",  "Dub",     "Šíp",     "Tis",  "Zebra", "Žába", "chata",
    "hrad",  "Chrám", "CHLÉB", "O'Neil",  "Čáp",     "čáp",  "ČÁP",   "das",  "ďas",
    "Ďábel", "cukr",  "čaj",   "Šťastný", "šťastná", "éra",  "Éra",   "era",  "úl",
    "ůl",    "Ůl",    "kůň",   "kun",     "Kun",     "ŘEPA", "řepa",  "repa", "ch",
    "c",     "h",     "i",     "a b",     "ab",      "a-b",  "1a",    "A1",   "''",
    // The wildcards of every dialect as plain characters.
    "a_b",   "a%b",   "axb",   "[a]",     "a*b",     "a?b",  "a\\b", "^a",   "50%",
    "_",     "%",     "*",     "?",       "[",       "]",    "x-y",   "a[b]c", "!",
    "*?b",   "b"};

// Characters every dialect's patterns give a meaning (SQL's "_" and "%",
// the filter's "*", "?" and sets, an escape), plain in the texts.
const std::string kMarks = "_%[]*?\\^-!";
const std::string kAlphabet = kLower + kUpper + "  '-12" + kMarks + kMarks;

std::string DrawText(TRandom& random) {
  // A quote in one text of four, so that filters double it often.
  if (random.Chance(25)) {
    std::string text = random.Chance(50) ? random.Pick(kWords) : std::string("x");
    text.insert(static_cast<size_t>(random.Below(static_cast<int>(text.size()) + 1)), "'");
    return text;
  }
  if (random.Chance(60)) return random.Pick(kWords);
  std::string text;
  const int length = random.Below(7);
  for (int i = 0; i < length; ++i)
    text += kAlphabet[static_cast<size_t>(random.Below(static_cast<int>(kAlphabet.size())))];
  // No blank at either end (the judge would have to keep it through each
  // engine's literal rules); blanks inside stay.
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A text like `text`: its case changed here and there, or a new one.
std::string Varied(TRandom& random, const std::string& text) {
  if (random.Chance(15)) return DrawText(random);
  std::string out = text;
  for (char& c : out)
    if (random.Chance(50)) c = ModelUpper(c) != c ? ModelUpper(c) : ModelLower(c);
  return out;
}

const TReadRow& SomeRow(TRandom& random, const TReadScenario& s) { return random.Pick(s.Rows); }

// A character as a pattern's piece that matches it alone: "*", "?" and "["
// in a set of their own, every other character as itself.
std::string PlainInPattern(char c) {
  return c == '*' || c == '?' || c == '[' ? "[" + std::string(1, c) + "]" : std::string(1, c);
}

// A set that admits `c` (its case aside): a range of letters or digits
// around it, a negated set of another character, or a set of it and
// another; "]" stands for itself.
std::string SetAdmitting(TRandom& random, char c) {
  if (c == ']') return "]";
  const char lower = ModelLower(c);
  const bool digit = lower >= '0' && lower <= '9', letter = lower >= 'a' && lower <= 'z';
  const int form = random.Below(3);
  if (form == 0 && (digit || letter)) {
    const char first = digit ? '0' : 'a', last = digit ? '9' : 'z';
    const char low = static_cast<char>(std::max<int>(first, lower - random.Below(3)));
    const char high = static_cast<char>(std::min<int>(last, lower + random.Below(3)));
    // Written either way round, an end in either case.
    const bool lowFirst = random.Chance(50);
    const char a = lowFirst ? low : high, b = lowFirst ? high : low;
    return "[" + std::string(1, random.Chance(30) ? ModelUpper(a) : a) + "-" + b + "]";
  }
  // Another character: a letter or a mark, not "]" (it closes the set).
  const std::string& from = random.Chance(60) ? kLower : kMarks;
  char other = from[static_cast<size_t>(random.Below(static_cast<int>(from.size())))];
  if (other == ']' || ModelLower(other) == lower) other = lower == 'q' ? 'w' : 'q';
  if (form == 1) return std::string("[") + (random.Chance(50) ? "!" : "^") + other + "]";
  // A "-" goes first (between two members it names a range); a "!" or "^"
  // never does (it would negate the set).
  const auto opensNothing = [](char m) { return m != '!' && m != '^'; };
  if (!opensNothing(c) && !opensNothing(other)) other = 'q';
  std::string members = random.Chance(50) ? std::string{c, other} : std::string{other, c};
  if (members[1] == '-' || !opensNothing(members[0])) std::swap(members[0], members[1]);
  return "[" + members + "]";
}

// The wildcards a pattern begins or ends with, in every combination: runs
// of "*" and "?", a set, a character that is a wildcard elsewhere ("*?"
// often: a text must have a character before the rest).
const std::vector<std::string> kPatternEnds = {"",  "",    "*",  "*",   "?",   "*?",  "*?",
                                               "*?", "*??", "?*", "??", "?*?", "[*]", "[?]",
                                               "_",  "%",   "[!x]"};

// A LIKE pattern drawn from a text: the whole text or a part of it (mostly
// its start) between wildcards, some characters for "?" or a set; in some
// patterns one character for "_" or "%" (plain characters of the filter,
// which the text does not match unless it holds them), in others any
// character for any of these.
std::string DrawPattern(TRandom& random, const std::string& value) {
  std::string body = Varied(random, value);
  // A part cut from the text mostly has a star where it was cut.
  bool cutBefore = false, cutAfter = false;
  if (!body.empty() && random.Chance(50)) {
    const int size = static_cast<int>(body.size());
    const int from = random.Chance(75) ? 0 : random.Below(size);
    const int length = 1 + random.Below(size - from);
    cutBefore = from > 0;
    cutAfter = from + length < size;
    body = body.substr(static_cast<size_t>(from), static_cast<size_t>(length));
  }
  // Half the patterns match the text they are drawn from (but those that
  // need a character before it), a third would but for "_" or "%" for one
  // of its characters, the others have any of the wildcards anywhere.
  const int mode = random.Below(20);
  const bool matching = mode < 10, oneSqlWildcard = mode >= 10 && mode < 17;
  // An end of the pattern: where the text was cut mostly a star; else, in
  // a pattern that keeps to its text, mostly nothing or a star.
  const auto end = [&](bool cut) {
    static const std::vector<std::string> kStarred = {"*", "*", "*?", "*?*"};
    static const std::vector<std::string> kKeeping = {"", "*"};
    if (cut && random.Chance(85)) return random.Pick(kStarred);
    if (mode < 17 && random.Chance(75)) return random.Pick(kKeeping);
    return random.Pick(kPatternEnds);
  };
  const int sqlWildcardAt = body.empty() ? -1 : random.Below(static_cast<int>(body.size()));
  std::string pattern = matching && !cutBefore && random.Chance(60)
                            ? std::string(random.Chance(70) ? "*?" : "*??")
                            : end(cutBefore);
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    const int form = random.Below(100);
    if ((oneSqlWildcard && static_cast<int>(i) == sqlWildcardAt) || (mode >= 17 && form >= 86))
      pattern += random.Chance(65) ? '_' : '%';
    else if (form < 8)
      pattern += '?';
    else if (form < 14)
      pattern += SetAdmitting(random, c);
    else
      pattern += PlainInPattern(c);
  }
  pattern += end(cutAfter);
  // No two stars side by side: "**" is the layer's pattern of no empty text
  // (its wildcard's rule), which the model does not follow.
  for (size_t at = pattern.find("**"); at != std::string::npos; at = pattern.find("**"))
    pattern.erase(at, 1);
  return pattern;
}

// A LIKE of a text field, its pattern drawn from a row's text (another
// row's where the first drawn holds none).
std::string DrawLike(TRandom& random, const TReadScenario& s) {
  const std::string& field = random.Pick(kTextFields);
  std::optional<std::string> value = ValueOf(SomeRow(random, s), field);
  if (!value) value = ValueOf(SomeRow(random, s), field);
  if (!value) value = DrawText(random);
  return field + " LIKE " + Quoted(DrawPattern(random, *value));
}

std::string DrawAtom(TRandom& random, const TReadScenario& s) {
  const std::string& field = random.Pick(kFields);
  if (field == "datum" || random.Chance(12))
    return field + (random.Chance(50) ? " IS NULL" : " IS NOT NULL");
  const char* ops[] = {"=", "<>", "<", ">="};
  const std::string op = ops[random.Below(4)];
  if (field == "čís") {
    const std::optional<int> n = SomeRow(random, s).Number;
    return field + " " + op + " " + std::to_string(n && random.Chance(70) ? *n : random.Below(21));
  }
  const std::string value = ValueOf(SomeRow(random, s), field).value_or(DrawText(random));
  if (random.Chance(40)) return field + " LIKE " + Quoted(DrawPattern(random, value));
  return field + " " + op + " " + Quoted(random.Chance(70) ? value : Varied(random, value));
}

std::string DrawFilter(TRandom& random, const TReadScenario& s, int depth) {
  if (depth == 0 || random.Chance(45)) return DrawAtom(random, s);
  if (random.Chance(20)) return "NOT (" + DrawFilter(random, s, depth - 1) + ")";
  return "(" + DrawFilter(random, s, depth - 1) + (random.Chance(50) ? ") AND (" : ") OR (") +
         DrawFilter(random, s, depth - 1) + ")";
}

TReadStep DrawLocate(TRandom& random, const TReadScenario& s, TReadStepKind kind) {
  TReadStep step;
  step.Kind = kind;
  if (kind == TReadStepKind::kLocate) {
    step.CaseInsensitive = random.Chance(50);
    step.PartialKey = random.Chance(40);
  }
  std::vector<std::string> fields = {random.Pick(kTextFields)};
  if (random.Chance(35)) fields.push_back(random.Chance(50) ? "čís" : "druh");
  if (fields.size() == 2 && fields[0] == fields[1]) fields[1] = "čís";
  const TReadRow& row = SomeRow(random, s);
  for (size_t i = 0; i < fields.size(); ++i) {
    step.Text += (i ? ";" : "") + fields[i];
    std::optional<std::string> value = ValueOf(row, fields[i]);
    if (value && fields[i] != "čís") {
      // A key without case is mostly in another case than the row's.
      if (random.Chance(step.CaseInsensitive ? 90 : 40)) value = Varied(random, *value);
      if (step.PartialKey && !value->empty())
        value = value->substr(0, random.Below(static_cast<int>(value->size())) + 1);
    } else if (value && random.Chance(20)) {
      value = std::to_string(random.Below(21));
    }
    step.Values.push_back(value);
  }
  return step;
}

std::string DrawSort(TRandom& random) {
  std::vector<std::string> fields = kFields;
  std::string spec;
  const int count = 1 + random.Below(3);
  for (int i = 0; i < count; ++i) {
    const int at = random.Below(static_cast<int>(fields.size()));
    spec += (i ? ", " : "") + fields[static_cast<size_t>(at)];
    fields.erase(fields.begin() + at);
    if (random.Chance(40))
      spec += " DESC";
    else if (random.Chance(20))
      spec += " ASC";
  }
  return spec;
}

// --- The runner's helpers ------------------------------------------------------------

std::string IdsText(const std::vector<int>& ids) {
  std::string text;
  for (int id : ids) text += (text.empty() ? "" : " ") + std::to_string(id);
  return "[" + text + "]";
}

// A text of the case file: a C++ literal of the cp1250 text.
std::string CaseLiteral(const std::string& cp1250) {
  std::string out = "\"";
  for (char c : Cp1250ToUtf8(cp1250)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string OptionalLiteral(const std::optional<std::string>& value) {
  return value ? CaseLiteral(*value) : "std::nullopt";
}

const char* KindName(TReadStepKind kind) {
  switch (kind) {
    case TReadStepKind::kFilter:
      return "kFilter";
    case TReadStepKind::kUnfilter:
      return "kUnfilter";
    case TReadStepKind::kSort:
      return "kSort";
    case TReadStepKind::kLocate:
      return "kLocate";
    case TReadStepKind::kLookup:
      return "kLookup";
  }
  return "";
}

}  // namespace

TReadScenario DrawReadScenario(uint64_t seed, const TEngineProfile& engine) {
  TRandom random(seed);
  TReadScenario s;
  // The session under one of the code pages the path takes.
  if (!engine.Generator.CodePages.empty()) {
    const generator::TCodePage& page = random.Pick(engine.Generator.CodePages);
    s.Utf8 = page.Utf8;
    s.CodePage = page.Name;
  }
  // Mostly a few rows; one scenario in three many (more than a sort keeps
  // in order by chance), whose texts, kinds and numbers come from a few
  // values each, so that a sort meets many equal keys and another field
  // decides between them.
  const bool many = random.Chance(33);
  const int rows = many ? 17 + random.Below(24) : 2 + random.Below(9);
  std::vector<std::string> names, kinds;
  for (int i = 0, n = 1 + random.Below(4); i < n; ++i) names.push_back(DrawText(random));
  for (int i = 0, n = 1 + random.Below(3); i < n; ++i) kinds.push_back(random.Pick(kWords));
  const int numbers = 1 + random.Below(4);
  for (int id = 1; id <= rows; ++id) {
    TReadRow row;
    row.Id = id;
    if (!random.Chance(12)) row.Name = many && random.Chance(70) ? random.Pick(names) : DrawText(random);
    if (!random.Chance(20))
      row.Kind = many                ? random.Pick(kinds)
                 : random.Chance(50) ? DrawText(random)
                                     : random.Pick(kWords);
    if (!random.Chance(20)) row.Number = many ? random.Below(numbers) : random.Below(21);
    if (!random.Chance(many ? 60 : 20)) {
      const int day = 1 + random.Below(28), month = 1 + random.Below(12);
      row.Date = std::to_string(2000 + random.Below(3)) + (month < 10 ? "-0" : "-") +
                 std::to_string(month) + (day < 10 ? "-0" : "-") + std::to_string(day);
    }
    s.Rows.push_back(row);
  }
  const int steps = 4 + random.Below(9);
  for (int i = 0; i < steps; ++i) {
    const int kind = random.Below(100);
    TReadStep step;
    if (kind < 45) {
      // A pattern alone in three filters of five, so that what it matches
      // shows whatever the rest would.
      step.Kind = TReadStepKind::kFilter;
      step.Text = random.Chance(60) ? DrawLike(random, s) : DrawFilter(random, s, 2);
    } else if (kind < 50) {
      step.Kind = TReadStepKind::kUnfilter;
    } else if (kind < 68) {
      step.Kind = TReadStepKind::kSort;
      step.Text = random.Chance(10) ? "" : DrawSort(random);
    } else if (kind < 90) {
      step = DrawLocate(random, s, TReadStepKind::kLocate);
    } else {
      step = DrawLocate(random, s, TReadStepKind::kLookup);
    }
    s.Steps.push_back(step);
  }
  return s;
}

std::string ReadScenarioAsCase(const TReadScenario& s) {
  std::ostringstream out;
  out << "{" << (s.Utf8 ? "true" : "false") << ",\n {";
  for (const TReadRow& row : s.Rows)
    out << "{" << row.Id << ", " << OptionalLiteral(row.Name) << ", " << OptionalLiteral(row.Kind)
        << ", " << (row.Number ? std::to_string(*row.Number) : "std::nullopt") << ", "
        << OptionalLiteral(row.Date) << "},\n  ";
  out << "},\n {";
  for (const TReadStep& step : s.Steps) {
    out << "{TReadStepKind::" << KindName(step.Kind) << ", " << CaseLiteral(step.Text) << ", {";
    for (size_t i = 0; i < step.Values.size(); ++i)
      out << (i ? ", " : "") << OptionalLiteral(step.Values[i]);
    out << "}, " << (step.CaseInsensitive ? "true" : "false") << ", "
        << (step.PartialKey ? "true" : "false") << "},\n  ";
  }
  out << "}";
  if (s.CodePage) out << ",\n " << CaseLiteral(*s.CodePage);
  out << "}";
  return out.str();
}

TReadRunner::TReadRunner(const TEngineProfile& engine, client_judge::TClientJudge& judge,
                         const std::string& tag)
    : engine_(engine), judge_(judge), table_("cf_rg_" + tag) {}

const generator::TCodePage& TReadRunner::CodePage(const TReadScenario& s) const {
  static const generator::TCodePage none;
  for (const generator::TCodePage& page : engine_.Generator.CodePages)
    if (s.CodePage && page.Name == *s.CodePage) return page;
  if (const generator::TCodePage* page = CodePageOf(engine_, s.Utf8)) return *page;
  return engine_.Generator.CodePages.empty() ? none : engine_.Generator.CodePages.front();
}

TDbConnection& TReadRunner::Connection(const generator::TCodePage& page) {
  std::unique_ptr<TDbConnection>& connection = connections_[page.Name];
  if (!connection) {
    connection = std::make_unique<TDbConnection>(nullptr);
    engine_.SetUpComponent(*connection);
    SetCodePage(*connection, page);
    connection->Connect();
  }
  return *connection;
}

TReadRunner::~TReadRunner() {
  connections_.clear();
  if (made_) {
    const std::string drop = engine_.DropTableIfExists ? engine_.DropTableIfExists(table_)
                                                       : "DROP TABLE IF EXISTS " + table_;
    judge_.Exec(drop);
  }
}

TReadVerdict TReadRunner::Run(const TReadScenario& s) {
  TReadVerdict verdict;
  const std::string family = client_judge::FamilyOf(engine_);
  // Names in Czech: quoted where the engine's unquoted names are ASCII.
  const auto name = [&](const std::string& field) {
    return family == "Firebird" ? "\"" + field + "\"" : field;
  };
  const auto fail = [&](int step, const std::string& detail) {
    verdict.Failed = true;
    verdict.Step = step;
    verdict.Detail = detail;
    return verdict;
  };
  if (!made_) {
    const std::string drop = engine_.DropTableIfExists ? engine_.DropTableIfExists(table_)
                                                       : "DROP TABLE IF EXISTS " + table_;
    const std::string text =
        " VARCHAR(16)" + std::string(family == "MariaDB" ? " CHARACTER SET utf8mb4" : "");
    if (!judge_.Exec(drop) ||
        !judge_.Exec(Cp1250ToUtf8("CREATE TABLE " + table_ + " (id INTEGER NOT NULL PRIMARY KEY, " +
                                  name("název") + text + ", " + name("druh") + text + ", " +
                                  name("čís") + " INTEGER, " + name("datum") + " DATE)")))
      return fail(-1, "the client cannot make the table: " + judge_.Error);
    made_ = true;
  }
  // The rows anew.
  std::vector<std::string> values;
  for (const TReadRow& row : s.Rows) {
    const auto text = [&](const std::optional<std::string>& t) {
      return t ? "CAST(" + SqlQuoted(*t, family == "MariaDB") + " AS VARCHAR(16))"
               : std::string("CAST(NULL AS VARCHAR(16))");
    };
    std::string date = "CAST(NULL AS DATE)";
    if (row.Date) date = family == "SQLite" ? Quoted(*row.Date) : "DATE " + Quoted(*row.Date);
    values.push_back(std::to_string(row.Id) + ", " + text(row.Name) + ", " + text(row.Kind) + ", " +
                     (row.Number ? std::to_string(*row.Number) : "CAST(NULL AS INTEGER)") + ", " +
                     date);
  }
  if (!judge_.Exec("DELETE FROM " + table_) ||
      (!values.empty() &&
       !judge_.Exec(Cp1250ToUtf8(engine_.InsertRows ? engine_.InsertRows(table_, values) : [&] {
         std::string sql = "INSERT INTO " + table_ + " VALUES ";
         for (size_t i = 0; i < values.size(); ++i) sql += (i ? ", (" : "(") + values[i] + ")";
         return sql;
       }()))))
    return fail(-1, "the client cannot fill the table: " + judge_.Error);

  // The session's texts, as the path's driver hands them under its code
  // page.
  const generator::TCodePage& page = CodePage(s);
  const auto text = [&](const std::string& cp1250) {
    return page.Utf8 ? Cp1250ToUtf8(cp1250) : cp1250;
  };
  // The model: the rows shown, in their order.
  std::vector<const TReadRow*> byId;
  for (const TReadRow& row : s.Rows) byId.push_back(&row);
  std::sort(byId.begin(), byId.end(),
            [](const TReadRow* a, const TReadRow* b) { return a->Id < b->Id; });
  std::string filter, sort;
  bool filtered = false;
  const auto shown = [&] {
    std::vector<const TReadRow*> rows;
    for (const TReadRow* row : byId)
      if (!filtered || filter.empty() || TFilterModel(filter, *row).Evaluate()) rows.push_back(row);
    const auto spec = SortSpec(sort);
    std::stable_sort(rows.begin(), rows.end(), [&](const TReadRow* a, const TReadRow* b) {
      for (const auto& [field, ascending] : spec)
        if (const int d = CompareField(*a, *b, field)) return ascending ? d < 0 : d > 0;
      return false;
    });
    return rows;
  };
  const auto ids = [](const std::vector<const TReadRow*>& rows) {
    std::vector<int> out;
    for (const TReadRow* row : rows) out.push_back(row->Id);
    return out;
  };

  int at = -1;
  try {
    TDbQuery query(nullptr);
    query.SetConnection(&Connection(page));
    query.SQL()->SetText(text("SELECT id, " + name("název") + ", " + name("druh") + ", " +
                              name("čís") + ", " + name("datum") + " FROM " + table_ +
                              " ORDER BY id"));
    query.Open();
    const auto seen = [&] {
      std::vector<int> out;
      for (query.First(); !query.Eof() && out.size() <= s.Rows.size(); query.Next())
        out.push_back(query.Fields()->Fields(0)->AsInteger());
      return out;
    };
    if (seen() != ids(shown())) return fail(-1, "the rows read: " + IdsText(seen()));
    for (at = 0; at < static_cast<int>(s.Steps.size()); ++at) {
      const TReadStep& step = s.Steps[static_cast<size_t>(at)];
      switch (step.Kind) {
        case TReadStepKind::kFilter:
        case TReadStepKind::kUnfilter:
        case TReadStepKind::kSort: {
          if (step.Kind == TReadStepKind::kSort) {
            // From the rows' own order: ties keep it.
            query.SetSortedFields("");
            query.SetSortedFields(text(step.Text));
            sort = step.Text;
          } else {
            query.SetFiltered(false);
            filtered = step.Kind == TReadStepKind::kFilter;
            if (filtered) {
              filter = step.Text;
              query.SetFilter(text(filter));
              query.SetFiltered(true);
            }
          }
          const std::vector<int> expected = ids(shown()), got = seen();
          if (got != expected)
            return fail(at, "shows " + IdsText(got) + ", the model " + IdsText(expected));
          break;
        }
        case TReadStepKind::kLocate:
        case TReadStepKind::kLookup: {
          const std::vector<std::string> fields = KeyFields(step.Text);
          std::vector<Variant> keys;
          for (size_t i = 0; i < fields.size(); ++i) {
            const std::optional<std::string>& value = step.Values[i];
            if (!value)
              keys.push_back(Null());
            else if (fields[i] == "čís")
              keys.push_back(Variant(std::stoi(*value)));
            else
              keys.push_back(Variant(text(*value)));
          }
          const Variant key = keys.size() == 1 ? keys[0] : VarArrayOf(keys);
          int expected = 0;
          for (const TReadRow* row : shown())
            if (ModelMatches(*row, step)) {
              expected = row->Id;
              break;
            }
          int got = 0;
          if (step.Kind == TReadStepKind::kLocate) {
            TLocateOptions options;
            if (step.CaseInsensitive) options.Include(loCaseInsensitive);
            if (step.PartialKey) options.Include(loPartialKey);
            if (query.Locate(text(step.Text), key, options))
              got = query.Fields()->Fields(0)->AsInteger();
          } else {
            const Variant found = query.Lookup(text(step.Text), key, "id");
            if (!VarIsNull(found)) got = std::stoi(VarToStr(found));
          }
          if (got != expected)
            return fail(at, "finds row " + std::to_string(got) + ", the model row " +
                                std::to_string(expected) + " (0: none)");
          break;
        }
      }
    }
  } catch (const Exception& e) {
    return fail(at, "raised: " + e.Message());
  } catch (const std::exception& e) {
    return fail(at, std::string("raised: ") + e.what());
  }
  return verdict;
}

TReadScenario TReadRunner::Shrink(const TReadScenario& failing, const TReadVerdict& verdict,
                                  int runs, std::chrono::steady_clock::time_point deadline) {
  // A failure at the opening needs no step; one at a step keeps it last.
  const bool atOpening = verdict.Step < 0;
  TReadScenario best = failing;
  best.Steps.resize(atOpening ? 0 : static_cast<size_t>(verdict.Step) + 1);
  const auto stillFails = [&](const TReadScenario& candidate) {
    if (runs-- <= 0 || std::chrono::steady_clock::now() > deadline) return false;
    const TReadVerdict again = Run(candidate);
    return again.Failed &&
           again.Step == (atOpening ? -1 : static_cast<int>(candidate.Steps.size()) - 1);
  };
  // The steps before the failing one, then the rows, one at a time.
  for (size_t i = 0; i + 1 < best.Steps.size();) {
    TReadScenario candidate = best;
    candidate.Steps.erase(candidate.Steps.begin() + static_cast<std::ptrdiff_t>(i));
    if (stillFails(candidate))
      best = candidate;
    else
      ++i;
  }
  for (size_t i = 0; i < best.Rows.size() && best.Rows.size() > 1;) {
    TReadScenario candidate = best;
    candidate.Rows.erase(candidate.Rows.begin() + static_cast<std::ptrdiff_t>(i));
    if (stillFails(candidate))
      best = candidate;
    else
      ++i;
  }
  return best;
}

}  // namespace reading_generator
