// Scenarios printed as C++ initializers.

#include "tests/db/conformance/generator_scenario.h"

#include <cstdio>

#include "platform/rtl/code_page.h"

namespace generator {

// Turns a TScenario into the text of a C++ initializer that builds the same scenario again when
// compiled. ScenarioAsCase renders each nested part (table, rows, session, query, steps, modes)
// into a string of its own and then joins them. The enumerator names come from plain switches and
// the members go through Member, which leaves out those that keep their default. Designated
// initializers must follow the order of declaration, so the members are written in the order the
// structs declare them. The functions share no state and return their text or append it to the
// caller's string.
const char* KeyFillName(TKeyFill fill) {
  switch (fill) {
    case TKeyFill::kNone:
      return "kNone";
    case TKeyFill::kAutoIncrement:
      return "kAutoIncrement";
    case TKeyFill::kSerial:
      return "kSerial";
    case TKeyFill::kIdentity:
      return "kIdentity";
    case TKeyFill::kIdentityAlways:
      return "kIdentityAlways";
    case TKeyFill::kSequenceDefault:
      return "kSequenceDefault";
    case TKeyFill::kRowid:
      return "kRowid";
    case TKeyFill::kRowidAutoincrement:
      return "kRowidAutoincrement";
    case TKeyFill::kGeneratorTrigger:
      return "kGeneratorTrigger";
    case TKeyFill::kPlusTrigger:
      return "kPlusTrigger";
  }
  // Reached only by a value outside the enumerators. The switch has no default label, so a
  // compiler that checks switches can point out an enumerator added without a name here.
  return "?";
}

// The name comes without its enum: Column puts "TKind::" before it, as the callers of the other
// name functions do with theirs.
const char* KindName(TKind kind) {
  switch (kind) {
    case TKind::kInt:
      return "kInt";
    case TKind::kBigInt:
      return "kBigInt";
    case TKind::kVarchar:
      return "kVarchar";
    case TKind::kChar:
      return "kChar";
    case TKind::kLongText:
      return "kLongText";
    case TKind::kBinary:
      return "kBinary";
    case TKind::kDecimal:
      return "kDecimal";
    case TKind::kDouble:
      return "kDouble";
    case TKind::kSingle:
      return "kSingle";
    case TKind::kDate:
      return "kDate";
    case TKind::kTimestamp:
      return "kTimestamp";
    case TKind::kOffsetTimestamp:
      return "kOffsetTimestamp";
    case TKind::kUnsignedBigInt:
      return "kUnsignedBigInt";
    case TKind::kUnsignedInt:
      return "kUnsignedInt";
    case TKind::kWideDecimal:
      return "kWideDecimal";
    case TKind::kTime:
      return "kTime";
    case TKind::kFractionTimestamp:
      return "kFractionTimestamp";
    case TKind::kUuid:
      return "kUuid";
    case TKind::kBoolean:
      return "kBoolean";
    case TKind::kBit:
      return "kBit";
    case TKind::kEnum:
      return "kEnum";
    case TKind::kSet:
      return "kSet";
    case TKind::kJson:
      return "kJson";
    case TKind::kInterval:
      return "kInterval";
    case TKind::kMoney:
      return "kMoney";
    case TKind::kIntArray:
      return "kIntArray";
    case TKind::kTextArray:
      return "kTextArray";
  }
  return "?";
}

const char* NamingName(TNaming naming) {
  switch (naming) {
    case TNaming::kPlain:
      return "kPlain";
    case TNaming::kMixedCase:
      return "kMixedCase";
    case TNaming::kSpaces:
      return "kSpaces";
    case TNaming::kReserved:
      return "kReserved";
    case TNaming::kCzech:
      return "kCzech";
  }
  return "?";
}

const char* CollationName(TCollation collation) {
  switch (collation) {
    case TCollation::kDefault:
      return "kDefault";
    case TCollation::kCaseInsensitive:
      return "kCaseInsensitive";
    case TCollation::kAccentInsensitive:
      return "kAccentInsensitive";
    case TCollation::kExact:
      return "kExact";
  }
  return "?";
}

namespace {

// A C++ string literal of a cp1250 text (or of a UTF-8 one), written as
// UTF-8; control bytes as three-digit octal escapes (a digit after them
// cannot extend them).
std::string Quoted(const std::string& text, bool utf8 = false) {
  // A cp1250 text is converted first and its letters stand readable in the literal. A UTF-8 text
  // is walked as it is and its bytes from 0x80 up are escaped, so the two bytes C5 BE become
  // \305\276.
  std::string out = "\"";
  for (char c : utf8 ? text : Cp1250ToUtf8(text)) {
    // Where char is signed, a byte such as 0xC5 is negative: it would pass the test for control
    // bytes, and %o would print it widened to an int, with far more than three digits.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f || (utf8 && byte >= 0x80)) {
      // (A UTF-8 text's bytes beyond ASCII stay bytes: the source's
      // literals are taken to the code page.)
      char escape[8];
      // A byte needs at most three octal digits, so the escape takes four characters and the
      // closing zero. A line feed (0x0A) gives \012.
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Writes a call of Null, U or V, the helpers declared beside TGenValue. The Utf8 flag picks both
// the helper and the way Quoted escapes, and the two must agree for the value to come back with
// the same bytes and flag. The text of a NULL is not written.
std::string Value(const TGenValue& value) {
  if (value.Null) return "Null()";
  return value.Utf8 ? "U(" + Quoted(value.Text, true) + ")" : "V(" + Quoted(value.Text) + ")";
}

std::string Ints(const std::vector<int>& values) {
  std::string out = "{";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + std::to_string(values[i]);
  return out + "}";
}

// Adds ".Name = text" to a list of members unless the member keeps its
// default.
void Member(std::string& out, bool set, const char* name, const std::string& text) {
  if (!set) return;
  // The caller starts the list with its opening brace alone, so a length above 1 means a member is
  // already there and a comma is due. From "{" the first call makes "{.Kind = TKind::kInt", the
  // next appends ", .NotNull = true".
  if (out.size() > 1) out += ", ";
  out += std::string(".") + name + " = " + text;
}

// The kind is written even when it is the default, so a plain integer column reads {.Kind =
// TKind::kInt}.
std::string Column(const TGenColumn& c) {
  std::string out = "{";
  Member(out, true, "Kind", std::string("TKind::") + KindName(c.Kind));
  Member(out, c.Width != 0, "Width", std::to_string(c.Width));
  Member(out, c.NotNull, "NotNull", "true");
  Member(out, !c.Default.empty(), "Default", Quoted(c.Default));
  // Column 0 is a valid source, so only a negative number means that the column is not computed.
  Member(out, c.ComputedFrom >= 0, "ComputedFrom", std::to_string(c.ComputedFrom));
  Member(out, c.Collation != TCollation::kDefault, "Collation",
         std::string("TCollation::") + CollationName(c.Collation));
  return out + "}";
}

// Each pair gets braces inside those of the list: column 2 set to 5 and column 3 to NULL give {{2,
// V("5")}, {3, Null()}}.
std::string Sets(const std::vector<std::pair<int, TGenValue>>& sets) {
  std::string out = "{";
  for (size_t i = 0; i < sets.size(); ++i)
    out += (i ? ", {" : "{") + std::to_string(sets[i].first) + ", " + Value(sets[i].second) + "}";
  return out + "}";
}

const char* StepKindName(TStepKind kind) {
  switch (kind) {
    case TStepKind::kEdit:
      return "kEdit";
    case TStepKind::kInsert:
      return "kInsert";
    case TStepKind::kDelete:
      return "kDelete";
    case TStepKind::kCancel:
      return "kCancel";
    case TStepKind::kRefresh:
      return "kRefresh";
    case TStepKind::kStartTransaction:
      return "kStartTransaction";
    case TStepKind::kAutoCommitOff:
      return "kAutoCommitOff";
    case TStepKind::kCommit:
      return "kCommit";
    case TStepKind::kRollback:
      return "kRollback";
    case TStepKind::kApplyUpdates:
      return "kApplyUpdates";
    case TStepKind::kCancelUpdates:
      return "kCancelUpdates";
  }
  return "?";
}

}  // namespace

// A member added to the scenario's structs must be written here too, at its place in the
// declaration: a left-out one silently takes its default when the case runs again, and two
// scenarios that differ only in it print alike.
std::string ScenarioAsCase(const TScenario& s) {
  std::string engines = "{";
  for (size_t i = 0; i < s.Engines.size(); ++i) engines += (i ? ", " : "") + Quoted(s.Engines[i]);
  engines += "}";

  std::string columns = "{";
  for (size_t i = 0; i < s.Table.Columns.size(); ++i)
    columns += (i ? ",\n                 " : "") + Column(s.Table.Columns[i]);
  columns += "}";
  std::string table = "{";
  Member(table, true, "Columns", columns);
  Member(table, !s.Table.Key.empty(), "Key", Ints(s.Table.Key));
  Member(table, s.Table.Fill != TKeyFill::kNone, "Fill",
         std::string("TKeyFill::") + KeyFillName(s.Table.Fill));
  Member(table, s.Table.MyISAM, "MyISAM", "true");
  Member(table, s.Table.LogTrigger, "LogTrigger", "true");
  Member(table, s.Table.Unique >= 0, "Unique", std::to_string(s.Table.Unique));
  Member(table, s.Table.WithoutRowid, "WithoutRowid", "true");
  Member(table, s.Table.Naming != TNaming::kPlain, "Naming",
         std::string("TNaming::") + NamingName(s.Table.Naming));
  Member(table, s.Table.View, "View", "true");
  Member(table, s.Table.Qualified, "Qualified", "true");
  table += "}";

  std::string rows = "{";
  for (size_t r = 0; r < s.Rows.size(); ++r) {
    rows += r ? ",\n          {" : "{";
    // Values are placed by position, so a NULL is written out as well; skipping it would shift the
    // later values to the wrong columns.
    for (size_t i = 0; i < s.Rows[r].size(); ++i) rows += (i ? ", " : "") + Value(s.Rows[r][i]);
    rows += "}";
  }
  rows += "}";

  std::string session = "{";
  Member(session, s.Session.StrictMode, "StrictMode", "true");
  Member(session, s.Session.Prague, "Prague", "true");
  Member(session, s.Session.Utf8, "Utf8", "true");
  // The arguments are evaluated even when Member writes nothing, so the optional is read only
  // behind its own check. A code page that is set but empty is still written, unlike one that is
  // not set.
  Member(session, s.Session.CodePage.has_value(), "CodePage",
         s.Session.CodePage ? Quoted(*s.Session.CodePage) : std::string());
  session += "}";

  const TGenQuery& q = s.Query;
  std::string query = "{";
  Member(query, !q.Columns.empty(), "Columns", Ints(q.Columns));
  Member(query, q.Aliased, "Aliased", "true");
  Member(query, q.Expression, "Expression", "true");
  // With kAll excluded by the condition, the choice is between the two enumerators left. A further
  // one needs a branch of its own, or it would print as kNotNull; the join below and the step's
  // Other work the same way.
  Member(query, q.Where != TWhere::kAll, "Where",
         q.Where == TWhere::kSubquery ? "TWhere::kSubquery" : "TWhere::kNotNull");
  Member(query, q.OrderBy >= 0, "OrderBy", std::to_string(q.OrderBy));
  Member(query, q.Descending, "Descending", "true");
  Member(query, q.Limit != 0, "Limit", std::to_string(q.Limit));
  Member(query, q.With, "With", "true");
  Member(query, q.Join != TJoin::kNone, "Join",
         q.Join == TJoin::kSelf ? "TJoin::kSelf" : "TJoin::kSecond");
  query += "}";

  std::string steps = "{";
  for (size_t i = 0; i < s.Steps.size(); ++i) {
    const TGenStep& step = s.Steps[i];
    std::string one = "{";
    Member(one, true, "Kind", std::string("TStepKind::") + StepKindName(step.Kind));
    // Rows count from 1 and 1 is the default, so this compares with 1 and not with 0.
    Member(one, step.Row != 1, "Row", std::to_string(step.Row));
    Member(one, !step.Sets.empty(), "Sets", Sets(step.Sets));
    Member(one, step.Other != TOther::kNone, "Other",
           step.Other == TOther::kChange ? "TOther::kChange" : "TOther::kDelete");
    // The other program's column and value are written only for a change; with kDelete the pair is
    // dropped even if it holds something.
    Member(one, step.Other == TOther::kChange, "OtherSet",
           "{" + std::to_string(step.OtherSet.first) + ", " + Value(step.OtherSet.second) + "}");
    steps += (i ? ",\n           " : "") + one + "}";
  }
  steps += "}";

  const TGenModes& m = s.Modes;
  std::string modes = "{";
  // The mode enums have two values each, so one that differs from the default can only be the
  // other and its name is fixed text.
  Member(modes, m.Update != TUpdateMode::kChanged, "Update", "TUpdateMode::kAll");
  Member(modes, m.Where != TWhereMode::kKeyOnly, "Where", "TWhereMode::kAll");
  Member(modes, m.Level != TLevel::kNone, "Level", "TLevel::kReadCommitted");
  Member(modes, m.Cached, "Cached", "true");
  modes += "}";

  std::string out = "{";
  Member(out, true, "Name", Quoted(s.Name));
  Member(out, true, "Engines", engines);
  // Name and Engines are already in the list, so from here each part can start with its own comma
  // and line break.
  out += ",\n .Table = " + table;
  out += ",\n .Rows = " + rows;
  if (s.Dataset) out += ",\n .Dataset = true";
  // A session still equal to "{}" had no member away from its default, and leaving it out gives
  // the same session. The modes are treated alike, while the query is written even when empty, as
  // .Query = {}.
  if (session != "{}") out += ",\n .Session = " + session;
  out += ",\n .Query = " + query;
  out += ",\n .Steps = " + steps;
  if (modes != "{}") out += ",\n .Modes = " + modes;
  return out + "}";
}

}  // namespace generator
