// SELECT schema: table look-up, reference resolving and column claiming.

#include "db/core/select_schema.h"

#include <memory>

#include "platform/rtl/text.h"

// Drops the quote characters wherever they stand, not just at the ends, so [Orders], `orders` and
// ORDERS all give ORDERS. The result serves for comparing names, not for writing SQL.
std::string BareTableName(const std::string& name) {
  std::string result;
  for (char c : name)
    if (c != '"' && c != '`' && c != '[' && c != ']') result += c;
  return AnsiUpperCase(result);
}

// Builds from the right, so a part that was not written leaves no stray dot: catalog "db", no
// schema and table "t" give "db.t".
std::string TDbTableRef::FullName() const {
  std::string result = Table;
  if (!Schema.empty()) result = Schema + "." + result;
  if (!Catalog.empty()) result = Catalog + "." + result;
  return result;
}

int TDbSelectSchema::AppendField(TDbFieldRef* field) { return fieldRefs_.Add(field); }

void TDbSelectSchema::InsertField(int index, TDbFieldRef* field) {
  fieldRefs_.Insert(index, field);
}

int TDbSelectSchema::RemoveField(TDbFieldRef* field) { return fieldRefs_.Remove(field); }

int TDbSelectSchema::AppendTable(TDbTableRef* table) { return tableRefs_.Add(table); }

// Names are converted in both lists before any look-up, because the look-ups compare texts
// exactly. The field list is then rebuilt with new objects: field pointers obtained earlier become
// invalid and claims start afresh, while table pointers stay good.
void TDbSelectSchema::ResolveReferences(const Ref<IDbIdentifierConvertor>& convertor) {
  if (convertor) {
    auto convert = [&](std::string& name) { name = convertor->ExtractQuote(name); };
    for (int i = 0; i < FieldCount(); ++i) {
      TDbFieldRef* f = FieldAt(i);
      convert(f->Catalog);
      convert(f->Schema);
      convert(f->Table);
      convert(f->Field);
      convert(f->Alias);
    }
    for (int i = 0; i < TableCount(); ++i) {
      TDbTableRef* t = TableAt(i);
      convert(t->Catalog);
      convert(t->Schema);
      convert(t->Table);
      convert(t->Alias);
    }
  }

  // Owns the new references while they are being made, so an exception midway frees them and
  // leaves the earlier field list in place.
  TObjectList resolved(true);
  for (int i = 0; i < FieldCount(); ++i) {
    const TDbFieldRef* old = FieldAt(i);
    TDbTableRef* table = nullptr;
    if (!old->IsField) {
      resolved.Add(new TDbFieldRef(false, old->Catalog, old->Schema, old->Table, old->Field,
                                   old->Alias, old->TableRef));
      continue;
    }
    if (!old->Schema.empty() && !old->Table.empty()) {
      table = TableByFullName(old->Catalog, old->Schema, old->Table);
    } else if (!old->Table.empty()) {
      table = TableByShortName(old->Table);
    } else if (old->Field == "*") {
      // The order of the list matters to ClaimFieldForColumn, so the tables' entries take the
      // place of the "*": SELECT *, x FROM a, b becomes a.*, b.*, x. A qualified "a.*" has a table
      // name, took a branch above and stays one entry.
      for (int k = 0; k < TableCount(); ++k) {
        TDbTableRef* t = TableAt(k);
        resolved.Add(new TDbFieldRef(true, t->Catalog, t->Schema, t->Table, "*", "", t));
      }
      continue;
    }
    // A linked reference takes the table's own names in place of the written qualifier: for SELECT
    // o.ID FROM Orders o, Table becomes "Orders". An unqualified column gets no link, even when
    // there is just one table.
    if (table)
      resolved.Add(new TDbFieldRef(true, table->Catalog, table->Schema, table->Table, old->Field,
                                   old->Alias, table));
    else
      resolved.Add(new TDbFieldRef(true, old->Catalog, old->Schema, old->Table, old->Field,
                                   old->Alias, nullptr));
  }
  // Clearing frees the old references, so it waits until the loop has finished reading them.
  // Ownership is then switched off in `resolved`, or its destructor would free the objects that
  // fieldRefs_ now holds.
  fieldRefs_.Clear();
  resolved.SetOwnsObjects(false);
  for (int i = 0; i < resolved.Count(); ++i) fieldRefs_.Add(resolved.Items(i));
}

bool TDbSelectSchema::PinsColumnsToTables() {
  if (Combined) return false;
  for (int i = 0; i < TableCount(); ++i) {
    const TDbTableRef* t = TableAt(i);
    if (t->Derived) return false;
    // Schemas are left out of the comparison, so a.T and b.T count as the same table and the
    // answer is false.
    for (int k = 0; k < i; ++k)
      if (BareTableName(TableAt(k)->Table) == BareTableName(t->Table)) return false;
  }
  return true;
}

TDbTableRef* TDbSelectSchema::TableByFullName(const std::string&, const std::string& schema,
                                              const std::string& table) {
  for (int i = 0; i < TableCount(); ++i) {
    TDbTableRef* t = TableAt(i);
    if (t->Schema == schema && t->Table == table) return t;
  }
  // A table written without a schema is accepted only after no exact match was found: dbo.Orders
  // finds FROM Orders unless dbo.Orders is listed too. The catalog takes no part in either pass.
  for (int i = 0; i < TableCount(); ++i) {
    TDbTableRef* t = TableAt(i);
    if (t->Schema.empty() && t->Table == table) return t;
  }
  return nullptr;
}

// The alias pass must finish first: in FROM A B, B C the name B means table A.
TDbTableRef* TDbSelectSchema::TableByShortName(const std::string& name) {
  for (int i = 0; i < TableCount(); ++i)
    if (TableAt(i)->Alias == name) return TableAt(i);
  for (int i = 0; i < TableCount(); ++i)
    if (TableAt(i)->Table == name) return TableAt(i);
  return nullptr;
}

TDbFieldRef* TDbSelectSchema::FieldByShortName(const std::string& name) {
  // References without an alias hold an empty one, so an empty name would match the first of them.
  if (name.empty()) return nullptr;
  for (int i = 0; i < FieldCount(); ++i)
    if (FieldAt(i)->Alias == name) return FieldAt(i);
  for (int i = 0; i < FieldCount(); ++i)
    if (FieldAt(i)->Field == name) return FieldAt(i);
  return nullptr;
}

// Goes from the surest match to the loosest: position with name, alias, qualified label, bare
// field name. Skipping claimed references lets repeated labels work: for SELECT a.ID, b.ID,
// columns 1 and 2 both labelled ID get the first and second reference.
TDbFieldRef* TDbSelectSchema::ClaimFieldForColumn(int columnNumber, const std::string& columnName) {
  if (columnName.empty()) return nullptr;
  auto claim = [](TDbFieldRef* f) {
    f->Linked = true;
    return f;
  };
  if (columnNumber >= 1 && columnNumber <= FieldCount()) {
    TDbFieldRef* f = FieldAt(columnNumber - 1);
    if (!f->Linked && (f->Alias == columnName || f->Field == columnName)) return claim(f);
  }
  for (int i = 0; i < FieldCount(); ++i) {
    TDbFieldRef* f = FieldAt(i);
    if (!f->Linked && f->Alias == columnName) return claim(f);
  }
  for (int i = 0; i < FieldCount(); ++i) {
    TDbFieldRef* f = FieldAt(i);
    if (f->Linked || !f->TableRef) continue;
    if (f->TableRef->Alias + "." + f->Field == columnName ||
        f->TableRef->Table + "." + f->Field == columnName)
      return claim(f);
  }
  for (int i = 0; i < FieldCount(); ++i) {
    TDbFieldRef* f = FieldAt(i);
    if (!f->Linked && f->Field == columnName) return claim(f);
  }
  return nullptr;
}
