// The four engine families' SQL for the generator's scenarios.

#include "tests/db/conformance/generator_dialect.h"

#include <algorithm>
#include <cctype>

#include "platform/rtl/code_page.h"
#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/engine_profile.h"

namespace generator {

// The engine's family name, as client_judge::FamilyOf spells it, decides which SQL is written. An
// unlisted name falls through to kMariaDB, so a new family needs its own line above the last
// return.
TFamily FamilyFor(const TEngineProfile& engine) {
  const std::string family = client_judge::FamilyOf(engine);
  if (family == "PostgreSQL") return TFamily::kPostgreSQL;
  if (family == "SQLite") return TFamily::kSQLite;
  if (family == "Firebird") return TFamily::kFirebird;
  return TFamily::kMariaDB;
}

// MariaDB quotes names with backticks, as by default it reads double quotes as a string. The name
// goes in unescaped, so it must not hold the quote character itself.
std::string QuotedName(TFamily family, const std::string& name) {
  return family == TFamily::kMariaDB ? "`" + name + "`" : "\"" + name + "\"";
}

namespace {

// The table's name (unquoted) in each naming.
std::string TableNamed(TNaming naming, const std::string& tag) {
  // kReserved and kPlain both take the default: reserved words are used for column names, while
  // the table keeps its plain name.
  switch (naming) {
    case TNaming::kMixedCase:
      return "Gt_" + tag;
    case TNaming::kSpaces:
      return "gt " + tag;
    case TNaming::kCzech:
      return "gt_\xC5\x99" + tag;  // "gt_ř"
    default:
      return "gt_" + tag;
  }
}

}  // namespace

// Each name is a fixed prefix and the tag, unquoted, so the tag must suit an unquoted identifier.
// Tag itself is kept because For and Drop build further names from it. Schema and Twin are not set
// here; For fills them for a qualified table.
TGenNames::TGenNames(const std::string& tag)
    : Tag(tag),
      Table("gt_" + tag),
      View("gv_" + tag),
      Scratch("gs_" + tag),
      Log("gl_" + tag),
      Second("gj_" + tag),
      Sequence("gq_" + tag),
      Trigger("gr_" + tag),
      LogTrigger("gp_" + tag),
      CaseInsensitive("gn_ci_" + tag),
      AccentInsensitive("gn_ai_" + tag) {}

// A copy of the names fitted to one table's naming. With the tag "7", kSpaces and Qualified on
// MariaDB, Table becomes gz_7.`gt 7`, Twin `gt 7` and Schema gz_7. Firebird keeps the plain names,
// which DropTable's catalog lookup relies on.
TGenNames TGenNames::For(const TGenTable& table, TFamily family) const {
  TGenNames out = *this;
  if (family == TFamily::kFirebird) return out;
  const std::string name = TableNamed(table.Naming, Tag);
  // The plain name stays unquoted; a name with capitals, a space or a Czech letter is quoted, or
  // the server would fold it or fail to parse it.
  out.Table = name == "gt_" + Tag ? name : QuotedName(family, name);
  if (table.Qualified && (family == TFamily::kPostgreSQL || family == TFamily::kMariaDB)) {
    out.Schema = "gz_" + Tag;
    // Twin takes the bare name before the schema is put in front of Table, so the two tables share
    // a name and differ in where they live. Swapping these two lines would make them one table.
    out.Twin = out.Table;
    out.Table = out.Schema + "." + out.Table;
  }
  return out;
}

// The SQL name of the column at a zero-based index, already quoted where its naming needs that.
// Every statement must take its column names from here, or it would name a column that Create did
// not make.
std::string TGenDialect::Column(const TGenTable& table, int column) const {
  static const char* const reserved[] = {"order", "select", "key", "group", "from", "where"};
  const std::string number = std::to_string(column);
  switch (table.Naming) {
    case TNaming::kPlain:
      return ColumnName(column);
    case TNaming::kMixedCase:
      return QuotedName(family_, "Cena" + number);
    case TNaming::kSpaces:
      return QuotedName(family_, "cena " + number);
    case TNaming::kReserved:
      // The first six columns get the bare reserved words; later ones start over with their index
      // added to stay distinct. Column 1 is "select", and column 7 is "select7" (7 % 6 = 1).
      return QuotedName(family_, column < 6 ? std::string(reserved[column])
                                            : std::string(reserved[column % 6]) + number);
    case TNaming::kCzech:
      return QuotedName(family_, "cena_\xC5\x99" + number);  // "cena_ř"
  }
  return ColumnName(column);
}

namespace {

// Firebird's catalog holds unquoted names in upper case, so lookups in it need this form. The cast
// matters because toupper is undefined for a negative char.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Two upper-case digits for each byte, the high half first: a line feed and "A" give "0A41".
// Without the casts a byte of 0x80 or more could be negative and index outside the digits.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

}  // namespace

// The column type alone, without constraints, default or collation. Kinds with one spelling, such
// as ENUM or MONEY, get it whatever the family, so the caller must pair a kind with a family that
// has it.
std::string TGenDialect::TypeOf(const TGenColumn& c) const {
  const std::string width = "(" + std::to_string(c.Width) + ")";
  switch (c.Kind) {
    case TKind::kInt:
      // In SQLite a sole key column declared INTEGER becomes an alias of the rowid and numbers
      // itself, even when the key is a separate clause. INT has the same affinity but leaves the
      // key an ordinary column; the rowid fills in ColumnDefinition write INTEGER on purpose of
      // that difference.
      return family_ == TFamily::kSQLite ? "INT" : "INTEGER";
    case TKind::kBigInt:
      return "BIGINT";
    case TKind::kVarchar:
      return "VARCHAR" + width;
    case TKind::kChar:
      return "CHAR" + width;
    case TKind::kLongText:
      return family_ == TFamily::kFirebird ? "BLOB SUB_TYPE TEXT" : "TEXT";
    case TKind::kBinary:
      switch (family_) {
        case TFamily::kMariaDB:
          return "LONGBLOB";
        case TFamily::kPostgreSQL:
          return "BYTEA";
        case TFamily::kSQLite:
          return "BLOB";
        case TFamily::kFirebird:
          return "BLOB SUB_TYPE BINARY";
      }
      break;
    case TKind::kDecimal:
      return family_ == TFamily::kPostgreSQL ? "NUMERIC(10,2)" : "DECIMAL(10,2)";
    case TKind::kDouble:
      return family_ == TFamily::kMariaDB || family_ == TFamily::kSQLite ? "DOUBLE"
                                                                         : "DOUBLE PRECISION";
    case TKind::kSingle:
      // FLOAT without a precision is a double in PostgreSQL, and REAL is by default a double in
      // MariaDB, so each family needs the word that means single precision there.
      return family_ == TFamily::kMariaDB || family_ == TFamily::kFirebird ? "FLOAT" : "REAL";
    case TKind::kDate:
      return "DATE";
    case TKind::kTimestamp:
      return family_ == TFamily::kMariaDB ? "DATETIME" : "TIMESTAMP";
    case TKind::kOffsetTimestamp:
      return "TIMESTAMPTZ";
    case TKind::kUnsignedBigInt:
      return "BIGINT UNSIGNED";
    case TKind::kUnsignedInt:
      return "INT UNSIGNED";
    case TKind::kWideDecimal:
      // MariaDB's form leaves 35 digits before the point and 30 after it; PostgreSQL's bare
      // NUMERIC sets no scale; the last form leaves nine digits on each side.
      return family_ == TFamily::kMariaDB      ? "DECIMAL(65,30)"
             : family_ == TFamily::kPostgreSQL ? "NUMERIC"
                                               : "DECIMAL(18,9)";
    case TKind::kTime:
      return "TIME";
    case TKind::kFractionTimestamp:
      // MariaDB's plain DATETIME, used for kTimestamp, keeps whole seconds, so the six fraction
      // digits must be asked for.
      return family_ == TFamily::kMariaDB      ? "DATETIME(6)"
             : family_ == TFamily::kPostgreSQL ? "TIMESTAMP(6)"
                                               : "TIMESTAMP";
    case TKind::kUuid:
      return "UUID";
    case TKind::kBoolean:
      return "BOOLEAN";
    case TKind::kBit:
      return "BIT(8)";
    case TKind::kEnum:
      return "ENUM('a','b','x y','ab')";
    case TKind::kSet:
      return "SET('a','b','c')";
    case TKind::kJson:
      return family_ == TFamily::kPostgreSQL ? "JSONB" : "JSON";
    case TKind::kInterval:
      return "INTERVAL";
    case TKind::kMoney:
      return "MONEY";
    case TKind::kIntArray:
      return "INTEGER[]";
    case TKind::kTextArray:
      return "TEXT[]";
  }
  return "INTEGER";
}

// The collation clause of a text column ("" for the database's).
static std::string CollationClause(TFamily family, TCollation collation, const TGenNames& n) {
  // The clause starts with a space so that it can be appended as it is, even when empty.
  if (collation == TCollation::kDefault) return "";
  switch (family) {
    case TFamily::kMariaDB:
      // The first ignores case but keeps Czech letters such as "c" and "č" apart, the second
      // ignores accents too, and the last compares code points and counts trailing spaces.
      return collation == TCollation::kCaseInsensitive     ? " COLLATE utf8mb4_czech_ci"
             : collation == TCollation::kAccentInsensitive ? " COLLATE utf8mb4_general_ci"
                                                           : " COLLATE utf8mb4_nopad_bin";
    case TFamily::kPostgreSQL:
      // The two named collations are objects of the database, so Create makes them ahead of the
      // tables that refer to them.
      return collation == TCollation::kCaseInsensitive     ? " COLLATE " + n.CaseInsensitive
             : collation == TCollation::kAccentInsensitive ? " COLLATE " + n.AccentInsensitive
                                                           : " COLLATE \"C\"";
    case TFamily::kSQLite:
      // SQLite has no built-in collation that ignores accents, so both inexact choices become
      // NOCASE, which folds ASCII letters and nothing else.
      return collation == TCollation::kExact ? " COLLATE BINARY" : " COLLATE NOCASE";
    case TFamily::kFirebird:
      return collation == TCollation::kCaseInsensitive     ? " COLLATE UNICODE_CI"
             : collation == TCollation::kAccentInsensitive ? " COLLATE UNICODE_CI_AI"
                                                           : " COLLATE UTF8";
  }
  return "";
}

std::string TGenDialect::ColumnDefinition(const TGenTable& table, int i, bool scratch,
                                          const TGenNames& n) const {
  // The cases are tried in order, and the first that fits wins: scratch column, computed column,
  // key filled by the server, ordinary column. Just the first key column can be a filled one; any
  // further key columns are ordinary.
  const TGenColumn& c = table.Columns[static_cast<size_t>(i)];
  const std::string name = Column(table, i);
  const bool filled = !table.Key.empty() && table.Key.front() == i && table.Fill != TKeyFill::kNone;
  const bool key = std::find(table.Key.begin(), table.Key.end(), i) != table.Key.end();
  // A computed column turns into a plain INTEGER here, so the scratch table holds a stored number
  // in its place.
  if (scratch) {
    // Every value of the column's type, constraints aside.
    std::string type = c.ComputedFrom >= 0 ? "INTEGER" : TypeOf(c);
    // A long text is a BLOB in Firebird and takes no character set here; the other texts name UTF8
    // so as not to depend on the database's default.
    if (IsText(c.Kind) && family_ == TFamily::kFirebird && c.Kind != TKind::kLongText)
      type += " CHARACTER SET UTF8";
    return name + " " + type;
  }
  if (c.ComputedFrom >= 0) {
    // The value is one less than its source column, so a source of 5 reads as 4; the source must
    // therefore be numeric. MariaDB and PostgreSQL store the result, while SQLite and Firebird
    // work it out when it is read.
    const std::string derived = "(" + Column(table, c.ComputedFrom) + " - 1)";
    switch (family_) {
      case TFamily::kMariaDB:
        return name + " INTEGER AS " + derived + " PERSISTENT";
      case TFamily::kPostgreSQL:
        return name + " INTEGER GENERATED ALWAYS AS " + derived + " STORED";
      case TFamily::kSQLite:
        return name + " INTEGER GENERATED ALWAYS AS " + derived + " VIRTUAL";
      case TFamily::kFirebird:
        return name + " COMPUTED BY " + derived;
    }
  }
  // These definitions replace the column's own type, default and collation with an integer that
  // the server numbers.
  if (filled) {
    switch (table.Fill) {
      case TKeyFill::kAutoIncrement:
        return name + " INTEGER NOT NULL AUTO_INCREMENT";
      case TKeyFill::kSerial:
        return name + " SERIAL";
      case TKeyFill::kIdentity:
        return name + " INTEGER GENERATED BY DEFAULT AS IDENTITY";
      case TKeyFill::kIdentityAlways:
        return name + " INTEGER GENERATED ALWAYS AS IDENTITY";
      case TKeyFill::kSequenceDefault:
        // The default names the sequence, so Create puts CREATE SEQUENCE before the table, and
        // Drop removes the sequence after it.
        return name + " INTEGER DEFAULT nextval('" + n.Sequence + "')";
      case TKeyFill::kRowid:
        // The key is declared within the column, as AUTOINCREMENT is allowed nowhere else. Create
        // leaves out its own PRIMARY KEY clause for these two fills, since SQLite refuses a second
        // one.
        return name + " INTEGER PRIMARY KEY";
      case TKeyFill::kRowidAutoincrement:
        return name + " INTEGER PRIMARY KEY AUTOINCREMENT";
      default:
        break;  // the triggers' keys are ordinary columns
    }
  }
  std::string out = name + " " + TypeOf(c);
  if (IsText(c.Kind) && family_ == TFamily::kFirebird && c.Kind != TKind::kLongText)
    out += " CHARACTER SET UTF8";
  const std::string collation = IsText(c.Kind) ? CollationClause(family_, c.Collation, n) : "";
  // Firebird's grammar wants COLLATE after DEFAULT and NOT NULL, so there the clause is held back
  // to the end: VARCHAR(10) CHARACTER SET UTF8 DEFAULT 'a' NOT NULL COLLATE UNICODE_CI. The others
  // get it right after the type.
  if (family_ != TFamily::kFirebird) out += collation;
  std::string defaultClause;
  // The default text "now" stands for the current moment and is written as a keyword, not a
  // literal. An empty text means no default clause, so an empty string cannot be asked for as a
  // default.
  if (c.Default == "now")
    defaultClause = " DEFAULT CURRENT_TIMESTAMP";
  else if (!c.Default.empty())
    defaultClause = " DEFAULT " + Literal(c, V(c.Default));
  out += defaultClause;
  // Key columns are marked too, because SQLite otherwise lets NULL into the primary key of an
  // ordinary table.
  if (c.NotNull || key) out += " NOT NULL";
  if (family_ == TFamily::kFirebird) out += collation;
  return out;
}

// The statements must run in the order returned, as later ones name what earlier ones make:
// sequence, collations and schema, then the table and its scratch copy, then the twin, the view
// and the triggers. They expect Drop's statements to have cleared the names, since most have no IF
// NOT EXISTS.
std::vector<std::string> TGenDialect::Create(const TGenTable& table, const TGenNames& n) const {
  std::vector<std::string> out;
  // The first key column's name, empty for a table without a key. The trigger texts below splice
  // it in unchecked, so a fill by trigger needs a key.
  const std::string key0 = table.Key.empty() ? "" : Column(table, table.Key.front());
  const bool sequence =
      table.Fill == TKeyFill::kSequenceDefault || table.Fill == TKeyFill::kGeneratorTrigger;
  if (sequence) out.push_back("CREATE SEQUENCE " + n.Sequence);
  if (family_ == TFamily::kPostgreSQL) {
    // The collations stay for the next scenarios; each run's tag names its
    // own, as two runs at once that both found one missing would both make
    // it, and one of them would fail.
    std::string sql = "DO $$ BEGIN";
    // At ICU level 2 'a' equals 'A' but not 'á'; at level 1 all three are equal. PostgreSQL
    // honours this in comparisons because the collation is not deterministic. The name is looked
    // up as written while the unquoted CREATE folds it to lower case, so the tag must be in lower
    // case to be found again.
    for (const auto& [name, level] : {std::pair{&n.CaseInsensitive, "2"},
                                      std::pair{&n.AccentInsensitive, "1"}})
      sql += " IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = '" + *name +
             "') THEN CREATE COLLATION " + *name + " (provider = icu, locale = 'und-u-ks-level" +
             level + "', deterministic = false); END IF;";
    out.push_back(sql + " END $$");
  }
  // MariaDB takes SCHEMA as another word for DATABASE, which is why Drop removes it there with
  // DROP DATABASE.
  if (!n.Schema.empty()) out.push_back("CREATE SCHEMA IF NOT EXISTS " + n.Schema);
  // The same columns are laid out twice: first the real table, then the scratch table without key,
  // unique constraint or rowid option.
  for (bool scratch : {false, true}) {
    std::string sql = "CREATE TABLE " + (scratch ? n.Scratch : n.Table) + " (";
    for (size_t i = 0; i < table.Columns.size(); ++i) {
      sql += (i ? ", " : "") + ColumnDefinition(table, static_cast<int>(i), scratch, n);
    }
    const bool rowid =
        table.Fill == TKeyFill::kRowid || table.Fill == TKeyFill::kRowidAutoincrement;
    if (!scratch && !table.Key.empty() && !rowid) {
      sql += ", PRIMARY KEY (";
      for (size_t i = 0; i < table.Key.size(); ++i)
        sql += (i ? ", " : "") + Column(table, table.Key[i]);
      sql += ")";
    }
    if (!scratch && table.Unique >= 0) sql += ", UNIQUE (" + Column(table, table.Unique) + ")";
    sql += ")";
    // The scratch table gets the same engine as the real one. MyISAM has no transactions, so a
    // rollback leaves its rows in place.
    if (family_ == TFamily::kMariaDB) sql += table.MyISAM ? " ENGINE=MyISAM" : " ENGINE=InnoDB";
    if (!scratch && table.WithoutRowid && family_ == TFamily::kSQLite) sql += " WITHOUT ROWID";
    out.push_back(sql);
  }
  if (!n.Twin.empty())
    out.push_back(family_ == TFamily::kMariaDB
                      ? "CREATE TABLE " + n.Twin + " LIKE " + n.Table
                      : "CREATE TABLE " + n.Twin + " (LIKE " + n.Table + " INCLUDING DEFAULTS)");
  // The view names its columns one by one in table order, so column indexes mean the same through
  // the view as on the table. Select reads through it when it exists.
  if (table.View) {
    std::string columns;
    for (size_t i = 0; i < table.Columns.size(); ++i)
      columns += (i ? ", " : "") + Column(table, static_cast<int>(i));
    out.push_back("CREATE VIEW " + n.View + " AS SELECT " + columns + " FROM " + n.Table);
  }
  // The key's trigger.
  if (table.Fill == TKeyFill::kPlusTrigger || table.Fill == TKeyFill::kGeneratorTrigger) {
    // The first form adds 100 to the key given, so inserting 5 stores 105. The other takes the
    // next sequence value when no key is given, and is written for PostgreSQL and Firebird.
    const bool plus = table.Fill == TKeyFill::kPlusTrigger;
    switch (family_) {
      case TFamily::kMariaDB:
        out.push_back("CREATE TRIGGER " + n.Trigger + " BEFORE INSERT ON " + n.Table +
                      " FOR EACH ROW SET NEW." + key0 + " = NEW." + key0 + " + 100");
        break;
      case TFamily::kPostgreSQL:
        // Drop removes the table and with it the trigger, but not this function, so a later
        // scenario with the same tag finds it still there. OR REPLACE lets that scenario set its
        // own body.
        out.push_back("CREATE OR REPLACE FUNCTION " + n.Trigger +
                      "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " +
                      (plus ? "NEW." + key0 + " := NEW." + key0 + " + 100;"
                            : "IF NEW." + key0 + " IS NULL THEN NEW." + key0 + " := nextval('" +
                                  n.Sequence + "'); END IF;") +
                      " RETURN NEW; END $$");
        out.push_back("CREATE TRIGGER " + n.Trigger + " BEFORE INSERT ON " + n.Table +
                      " FOR EACH ROW EXECUTE FUNCTION " + n.Trigger + "()");
        break;
      case TFamily::kSQLite:
        // A trigger cannot change the new row before it is stored: it
        // changes the stored row after.
        out.push_back("CREATE TRIGGER " + n.Trigger + " AFTER INSERT ON " + n.Table +
                      " BEGIN UPDATE " + n.Table + " SET " + key0 + " = " + key0 +
                      " + 100 WHERE rowid = NEW.rowid; END");
        break;
      case TFamily::kFirebird:
        out.push_back("CREATE TRIGGER " + n.Trigger + " FOR " + n.Table +
                      " ACTIVE BEFORE INSERT POSITION 0 AS BEGIN " +
                      (plus ? "NEW." + key0 + " = NEW." + key0 + " + 100;"
                            : "IF (NEW." + key0 + " IS NULL) THEN NEW." + key0 +
                                  " = NEXT VALUE FOR " + n.Sequence + ";") +
                      " END");
        break;
    }
  }
  // Each insert then also makes the server number a row in the log table. A key read back through
  // something session-wide, such as PostgreSQL's lastval(), would be the log's number and not the
  // table's.
  if (table.LogTrigger) {
    const std::string log = "INSERT INTO " + n.Log + " (n) VALUES (1)";
    switch (family_) {
      case TFamily::kMariaDB:
        out.push_back("CREATE TABLE " + n.Log +
                      " (id INTEGER AUTO_INCREMENT PRIMARY KEY, n INTEGER)");
        out.push_back("CREATE TRIGGER " + n.LogTrigger + " AFTER INSERT ON " + n.Table +
                      " FOR EACH ROW " + log);
        break;
      case TFamily::kPostgreSQL:
        out.push_back("CREATE TABLE " + n.Log + " (id SERIAL PRIMARY KEY, n INTEGER)");
        // PostgreSQL ignores what a row-level AFTER trigger returns, but the function must still
        // return something, hence RETURN NEW.
        out.push_back("CREATE OR REPLACE FUNCTION " + n.LogTrigger +
                      "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " + log +
                      "; RETURN NEW; END $$");
        out.push_back("CREATE TRIGGER " + n.LogTrigger + " AFTER INSERT ON " + n.Table +
                      " FOR EACH ROW EXECUTE FUNCTION " + n.LogTrigger + "()");
        break;
      case TFamily::kSQLite:
        out.push_back("CREATE TABLE " + n.Log + " (id INTEGER PRIMARY KEY, n INTEGER)");
        out.push_back("CREATE TRIGGER " + n.LogTrigger + " AFTER INSERT ON " + n.Table + " BEGIN " +
                      log + "; END");
        break;
      case TFamily::kFirebird:
        out.push_back("CREATE TABLE " + n.Log +
                      " (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, n INTEGER)");
        out.push_back("CREATE TRIGGER " + n.LogTrigger + " FOR " + n.Table +
                      " ACTIVE AFTER INSERT POSITION 1 AS BEGIN " + log + "; END");
        break;
    }
  }
  // The second table holds exactly one row, so the CROSS JOIN in Select adds a column of value 1
  // without multiplying or losing rows.
  out.push_back("CREATE TABLE " + n.Second + " (n INTEGER)");
  out.push_back("INSERT INTO " + n.Second + " (n) VALUES (1)");
  return out;
}

// The name is used as given, so a name that needs quotes must come quoted. CASCADE makes
// PostgreSQL drop dependent objects, such as a view, along with the table.
std::string TGenDialect::DropTable(const std::string& name) const {
  switch (family_) {
    case TFamily::kPostgreSQL:
      return "DROP TABLE IF EXISTS " + name + " CASCADE";
    case TFamily::kFirebird:
      // The block looks the table up in the catalog before dropping it, and must do so through
      // EXECUTE STATEMENT because PSQL has no DDL of its own. The name stands both inside a string
      // and in upper case, so it must be a plain, unquoted one.
      return "EXECUTE BLOCK AS BEGIN IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE "
             "RDB$RELATION_NAME = '" +
             Upper(name) + "')) THEN EXECUTE STATEMENT 'DROP TABLE " + name + "'; END";
    default:
      return "DROP TABLE IF EXISTS " + name;
  }
}

std::vector<std::string> TGenDialect::Drop(const TGenNames& n) const {
  // The view and the table first (in whichever naming an earlier scenario
  // made it): its triggers name the log table and the sequence.
  std::vector<std::string> out;
  // What an earlier scenario made is known by the tag alone, not by its naming, so each naming's
  // table is tried and IF EXISTS passes over the missing ones. Firebird skips this because For
  // gives its tables no other names.
  if (family_ != TFamily::kFirebird) {
    out.push_back("DROP VIEW IF EXISTS " + n.View);
    for (TNaming naming : {TNaming::kMixedCase, TNaming::kSpaces, TNaming::kCzech})
      out.push_back(DropTable(QuotedName(family_, TableNamed(naming, n.Tag))));
    out.push_back(DropTable("gt_" + n.Tag));
    // (The other schema, or database, of a qualified table, with it.)
    if (family_ == TFamily::kPostgreSQL)
      out.push_back("DROP SCHEMA IF EXISTS gz_" + n.Tag + " CASCADE");
    if (family_ == TFamily::kMariaDB) out.push_back("DROP DATABASE IF EXISTS gz_" + n.Tag);
  }
  for (const std::string& table : {n.Table, n.Scratch, n.Log, n.Second})
    out.push_back(DropTable(table));
  // This follows the tables because PostgreSQL refuses to drop a sequence that a column default
  // still uses.
  if (family_ == TFamily::kPostgreSQL) out.push_back("DROP SEQUENCE IF EXISTS " + n.Sequence);
  if (family_ == TFamily::kFirebird)
    out.push_back(
        "EXECUTE BLOCK AS BEGIN IF (EXISTS(SELECT 1 FROM RDB$GENERATORS WHERE "
        "RDB$GENERATOR_NAME = '" +
        Upper(n.Sequence) + "')) THEN EXECUTE STATEMENT 'DROP SEQUENCE " + n.Sequence + "'; END");
  return out;
}

// The value as SQL text, ready to splice into a statement. NULL is settled first, whatever the
// kind. Numbers go in bare and unchecked, so their text must already be valid SQL.
std::string TGenDialect::Literal(const TGenColumn& c, const TGenValue& value) const {
  if (value.Null) return "NULL";
  switch (c.Kind) {
    case TKind::kInt:
    case TKind::kBigInt:
    case TKind::kDecimal:
    case TKind::kSingle:
    case TKind::kUnsignedBigInt:
    case TKind::kUnsignedInt:
    case TKind::kWideDecimal:
      return value.Text;
    // A last character that is a letter marks the special values: "NaN" is quoted, while "1.5e10"
    // ends in a digit and stays a number.
    case TKind::kDouble:
      // (PostgreSQL names the doubles beyond the numbers, and minus zero,
      // in a text: its number -0 is the integer 0.)
      return family_ == TFamily::kPostgreSQL && !value.Text.empty() &&
                     (std::isalpha(static_cast<unsigned char>(value.Text.back())) ||
                      value.Text == "-0")
                 ? "'" + value.Text + "'"
                 : value.Text;
    case TKind::kBinary:
      switch (family_) {
        case TFamily::kPostgreSQL:
          // The bytes 0A 41 become '\x0A41'::bytea here and X'0A41' for the other families.
          return "'\\x" + Hex(value.Text) + "'::bytea";
        default:
          return "X'" + Hex(value.Text) + "'";
      }
    // Quotes are doubled, so it's becomes 'it''s'. In SQLite a zero byte closes the literal and
    // reopens it: a, zero, b becomes 'a' || char(0) || 'b'. MariaDB reads \0 within the literal as
    // that byte, and for the same reason needs real backslashes doubled.
    case TKind::kVarchar:
    case TKind::kChar:
    case TKind::kLongText: {
      // A zero byte is a character of its own where a literal cannot hold
      // one.
      const std::string zero = family_ == TFamily::kSQLite     ? "' || char(0) || '"
                               : family_ == TFamily::kFirebird ? "' || ASCII_CHAR(0) || '"
                                                               : "\\0";
      std::string out = "'";
      // The statement is built in UTF-8, so cp1250 text is converted first. Going byte by byte is
      // sound because every byte of a multi-byte UTF-8 character is 0x80 or above and cannot be
      // mistaken for a quote or backslash.
      for (char ch : value.Utf8 ? value.Text : Cp1250ToUtf8(value.Text)) {
        if (ch == '\'')
          out += "''";
        else if (ch == '\\' && family_ == TFamily::kMariaDB)
          out += "\\\\";
        else if (ch == '\0')
          out += zero;
        else
          out += ch;
      }
      return out + "'";
    }
    case TKind::kDate:
    case TKind::kTimestamp:
    case TKind::kOffsetTimestamp:
    case TKind::kFractionTimestamp:
    case TKind::kTime:
    case TKind::kUuid:
    case TKind::kBoolean:
    case TKind::kBit:
    case TKind::kEnum:
    case TKind::kSet:
    case TKind::kJson:
    case TKind::kInterval:
    case TKind::kMoney:
    case TKind::kIntArray:
    case TKind::kTextArray: {
      // (The values drawn hold no backslash.)
      std::string out = "'";
      // The text is quoted without a cast, leaving the server to convert it to the column's type.
      for (char ch : value.Text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
      return out + "'";
    }
  }
  return "NULL";
}

// Wraps a column expression so that its value survives the client's text output unambiguously and
// can be compared exactly. Bytes undoes the hexadecimal form.
std::string TGenDialect::Read(const TGenColumn& c, const std::string& expression) const {
  // SQLite's text of a float has 15 digits, which two floats may share: all
  // 17 tell them apart (its printf gives more than 16 with the "!" flag).
  if (family_ == TFamily::kSQLite && (c.Kind == TKind::kDouble || c.Kind == TKind::kSingle))
    return "CASE WHEN " + expression + " IS NULL THEN NULL ELSE printf('%!.17g', " + expression +
           ") END";
  // The client joins a row's values with "|": a text or a binary value
  // has its backslashes doubled and its "|" read as "\!" (Split undoes
  // it); bytes are read as hexadecimal digits where the engine has them.
  const bool binary = c.Kind == TKind::kBinary;
  if (binary && family_ == TFamily::kMariaDB) return "HEX(" + expression + ")";
  if (binary && family_ == TFamily::kPostgreSQL) return "encode(" + expression + ", 'hex')";
  // SQLite's hex(NULL) is an empty text, so the CASE keeps NULL apart from an empty value. HEX and
  // encode above return NULL for NULL by themselves.
  if (binary && family_ == TFamily::kSQLite)
    return "CASE WHEN " + expression + " IS NULL THEN NULL ELSE hex(" + expression + ") END";
  std::string read = expression;
  if (IsText(c.Kind) || binary) {
    // (PostgreSQL replaces nothing under a collation that ignores case.)
    if (family_ == TFamily::kPostgreSQL) read = "(" + expression + " COLLATE \"C\")";
    // Binary values of the other families have returned by now, so the x'..' forms serve Firebird.
    // MariaDB reads a backslash in a literal as an escape and needs each one written twice; the
    // others take it as it stands.
    const std::string slash = binary ? "x'5C'" : family_ == TFamily::kMariaDB ? "'\\\\'" : "'\\'";
    const std::string slashes = binary                         ? "x'5C5C'"
                                : family_ == TFamily::kMariaDB ? "'\\\\\\\\'"
                                                               : "'\\\\'";
    const std::string bar = binary ? "x'7C'" : "'|'";
    const std::string escapedBar = binary                         ? "x'5C21'"
                                   : family_ == TFamily::kMariaDB ? "'\\\\!'"
                                                                  : "'\\!'";
    // Backslashes are doubled before bars are replaced; the other way round, the backslash of a
    // fresh "\!" would be doubled as well. The text a|b\c reads as a\!b\\c.
    read = "REPLACE(REPLACE(" + read + ", " + slash + ", " + slashes + "), " + bar + ", " +
           escapedBar + ")";
  }
  if (family_ != TFamily::kFirebird) return read;
  // Casting brings blobs, numbers and dates alike to text. At up to four bytes a character, 8000
  // characters take 32000 bytes, within Firebird's limit of 32765; a value longer than that after
  // escaping does not fit.
  return "CAST(" + read + " AS VARCHAR(" + (IsText(c.Kind) || binary ? "8000" : "200") + ")" +
         (binary ? " CHARACTER SET OCTETS" : "") + ")";
}

// Turns the hexadecimal cell of a binary column back into bytes; Firebird's cell is not
// hexadecimal and passes through. The cell must hold nothing but hex digits, and an odd last digit
// is ignored.
std::string TGenDialect::Bytes(const std::string& cell) const {
  if (family_ == TFamily::kFirebird) return cell;
  std::string bytes;
  // Setting bit 0x20 folds "A" to "a", as HEX answers in upper case and encode in lower. "4A"
  // gives 4 * 16 + 10 = 74, the letter J.
  auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (size_t i = 0; i + 1 < cell.size(); i += 2)
    bytes += static_cast<char>(digit(cell[i]) * 16 + digit(cell[i + 1]));
  return bytes;
}

// Builds one INSERT from a row given in column order. A row shorter than the table leaves the
// remaining columns to their defaults.
std::string TGenDialect::InsertRow(const TGenTable& table, const std::string& tableName,
                                   const std::vector<TGenValue>& row) const {
  std::string names, values;
  for (size_t i = 0; i < table.Columns.size() && i < row.size(); ++i) {
    const TGenColumn& c = table.Columns[i];
    // The server works out a computed column itself and refuses a value for it.
    if (c.ComputedFrom >= 0) continue;
    // A NULL for a key the server fills means "number it", so the column is left out. kPlusTrigger
    // is excepted because its trigger adds to the key it is given and cannot supply one.
    const bool filled = !table.Key.empty() && table.Key.front() == static_cast<int>(i) &&
                        table.Fill != TKeyFill::kNone && table.Fill != TKeyFill::kPlusTrigger;
    if (filled && row[i].Null) continue;
    names += (names.empty() ? "" : ", ") + Column(table, static_cast<int>(i));
    values += (values.empty() ? "" : ", ") + Literal(c, row[i]);
  }
  // With every column left out, an empty column list is valid in MariaDB alone, which in turn
  // lacks DEFAULT VALUES.
  if (names.empty()) {
    return family_ == TFamily::kMariaDB ? "INSERT INTO " + tableName + " () VALUES ()"
                                        : "INSERT INTO " + tableName + " DEFAULT VALUES";
  }
  return "INSERT INTO " + tableName + " (" + names + ") VALUES (" + values + ")";
}

// Picks the column the condition is about, or -1 when none suits. Select then writes an EXISTS
// condition for kSubquery and no WHERE at all for kNotNull.
int TGenDialect::WhereColumn(const TGenTable& table, TWhere where) {
  const int count = static_cast<int>(table.Columns.size());
  if (where == TWhere::kSubquery) {
    if (!table.Key.empty()) return table.Key.front();
    for (int i = 0; i < count; ++i) {
      const TKind kind = table.Columns[static_cast<size_t>(i)].Kind;
      if (kind == TKind::kInt || kind == TKind::kBigInt || kind == TKind::kVarchar) return i;
    }
    return -1;
  }
  if (where == TWhere::kNotNull) {
    // Searches from the last column back for one that may really hold NULL, passing over key, NOT
    // NULL and computed columns, so that the condition can filter something out.
    for (int i = count - 1; i >= 0; --i) {
      const TGenColumn& c = table.Columns[static_cast<size_t>(i)];
      const bool key = std::find(table.Key.begin(), table.Key.end(), i) != table.Key.end();
      if (!c.NotNull && !key && c.ComputedFrom < 0) return i;
    }
  }
  return -1;
}

// Writes the query either plainly or, with forJudge, with every item wrapped by Read. Both forms
// must keep the same source, condition, order and limit, and the same items in the same order, or
// their results could not be compared.
std::string TGenDialect::Select(const TGenTable& table, const TGenQuery& q, const TGenNames& n,
                                bool forJudge) const {
  // (The client reads its columns through expressions: see Read.)
  const bool judgeCasts = forJudge;
  // A join needs aliases even when none were asked for, because in a self join both sides have the
  // same column names.
  const bool aliased = q.Aliased || q.Join != TJoin::kNone;
  const std::string prefix = aliased ? "a." : "";
  std::string sql;
  // The main query does not read gw, so the clause changes the statement's shape but not its rows.
  // Firebird allows no SELECT without FROM, hence its one-row system table.
  if (q.With)
    sql += std::string("WITH gw AS (SELECT 1 AS one") +
           (family_ == TFamily::kFirebird ? " FROM RDB$DATABASE" : "") + ") ";
  std::string items;
  auto add = [&](const std::string& item) { items += (items.empty() ? "" : ", ") + item; };
  // The star stays a star just in the plain form, since Read needs each column by itself. In a
  // join it covers the "a" side alone; the other side adds its one column as gb.
  if (q.Columns.empty() && !judgeCasts) {
    // (A star among other columns names its table.)
    add(q.Join != TJoin::kNone || (q.Expression && aliased) ? "a.*"
        : q.Expression ? (table.View ? n.View : n.Table) + ".*"
                                                            : "*");
  } else {
    std::vector<int> columns = q.Columns;
    if (columns.empty())
      for (size_t i = 0; i < table.Columns.size(); ++i) columns.push_back(static_cast<int>(i));
    for (int i : columns) {
      const std::string name = prefix + Column(table, i);
      // (No alias: ORDER BY names the column, not its text.)
      add(judgeCasts ? Read(table.Columns[static_cast<size_t>(i)], name) : name);
    }
  }
  // A default-made column describes the integers gx and gb to Read, so TGenColumn's default kind
  // must be one that Read does not treat as text, bytes or a float.
  const TGenColumn integer;
  if (q.Expression) add(judgeCasts ? Read(integer, "1 + 1") + " AS gx" : "1 + 1 AS gx");
  if (q.Join == TJoin::kSelf) {
    // (The joined row's key is read as the key itself is: it may be a long
    // text or bytes.)
    const int key = table.Key.empty() ? 0 : table.Key.front();
    const std::string on = Column(table, key);
    add(judgeCasts ? Read(table.Columns[static_cast<size_t>(key)], "b." + on) + " AS gb"
                   : "b." + on + " AS gb");
  } else if (q.Join == TJoin::kSecond) {
    add(judgeCasts ? Read(integer, "b.n") + " AS gb" : "b.n AS gb");
  }
  // (Through the view where the table has one.)
  const std::string from = table.View ? n.View : n.Table;
  sql += "SELECT " + items + " FROM " + from + (aliased ? " a" : "");
  // The column must be the one chosen for gb above. With a one-column key each row meets itself;
  // the first part of a longer key may match several rows, and without a key a NULL in column 0
  // drops its row.
  if (q.Join == TJoin::kSelf) {
    const std::string on = Column(table, table.Key.empty() ? 0 : table.Key.front());
    sql += " JOIN " + from + " b ON b." + on + " = a." + on;
  } else if (q.Join == TJoin::kSecond) {
    sql += " CROSS JOIN " + n.Second + " b";
  }
  const int where = WhereColumn(table, q.Where);
  // The inner query reads the same column of the whole table, so rows pass unless that column is
  // NULL, which IN does not match. It reads the table itself even when the outer query goes
  // through the view.
  if (q.Where == TWhere::kSubquery) {
    sql += where >= 0 ? " WHERE " + prefix + Column(table, where) + " IN (SELECT s." +
                            Column(table, where) + " FROM " + n.Table + " s)"
                      : " WHERE EXISTS (SELECT 1 FROM " + n.Table + " s)";
  } else if (q.Where == TWhere::kNotNull && where >= 0) {
    sql += " WHERE " + prefix + Column(table, where) + " IS NOT NULL";
  }
  // A negative index means no order. The rows then come as the server likes, and a limit without
  // an order leaves it to the server which ones are kept.
  if (q.OrderBy >= 0)
    sql += " ORDER BY " + prefix + Column(table, q.OrderBy) + (q.Descending ? " DESC" : "");
  if (q.Limit > 0)
    sql += (family_ == TFamily::kFirebird ? " ROWS " : " LIMIT ") + std::to_string(q.Limit);
  return sql;
}

// Reads every column in table order, computed ones included, through Read. There is no ORDER BY,
// so callers must not rely on the order of the rows.
std::string TGenDialect::SelectAll(const TGenTable& table, const std::string& tableName) const {
  std::string items;
  for (size_t i = 0; i < table.Columns.size(); ++i)
    items += (i ? ", " : "") + Read(table.Columns[i], Column(table, static_cast<int>(i)));
  return "SELECT " + items + " FROM " + tableName;
}

}  // namespace generator
