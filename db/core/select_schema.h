#pragma once
// The tables and columns behind a SELECT, as the statement analyser reads
// them from the token list: table references from the FROM list, field
// references from the SELECT list, and TDbSelectSchema, which keeps both,
// links each field reference to its table and hands field references out to
// the result columns that claim them.

#include <string>
#include <utility>

#include "db/core/abstract_object.h"
#include "db/core/identifier_convertor.h"
#include "platform/rtl/lists.h"

// A name as written, without its quotes and upper-cased: two spellings of
// one table give one text (so may two tables whose names differ only so,
// which then count as one where that can only refuse more).
std::string BareTableName(const std::string& name);

// One table of the FROM list; empty parts were not written.
class TDbTableRef : public TObject {
 public:
  TDbTableRef(std::string catalog, std::string schema, std::string table, std::string alias,
              bool derived = false)
      : Catalog(std::move(catalog)),
        Schema(std::move(schema)),
        Table(std::move(table)),
        Alias(std::move(alias)),
        Derived(derived) {}

  // catalog.schema.table, schema.table or table.
  std::string FullName() const;

  std::string Catalog;
  std::string Schema;
  std::string Table;
  std::string Alias;
  // Not a stored table read as it is: a derived table (Table empty), a
  // WITH query's name, a function's rows, or a table whose columns the
  // FROM item renames. Its columns are no catalog's columns of that name.
  bool Derived;
};

// One column of the SELECT list: a column reference or "*" (IsField), or an
// aliased expression (only Alias set).
class TDbFieldRef : public TObject {
 public:
  TDbFieldRef(bool isField, std::string catalog, std::string schema, std::string table,
              std::string field, std::string alias, TDbTableRef* tableRef)
      : IsField(isField),
        Catalog(std::move(catalog)),
        Schema(std::move(schema)),
        Table(std::move(table)),
        Field(std::move(field)),
        Alias(std::move(alias)),
        TableRef(tableRef) {}

  bool IsField;
  std::string Catalog;
  std::string Schema;
  std::string Table;
  std::string Field;
  std::string Alias;
  // The linked table (owned by the schema), or null.
  TDbTableRef* TableRef;
  // Set once a result column has claimed this reference.
  bool Linked = false;
};

class IDbSelectSchema : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{3B892975-57E9-4EB7-8DB1-BDDED91E7FBC}")

  // The schema takes ownership of the references it is given. Indexes are
  // 0-based.
  virtual int AppendField(TDbFieldRef* field) = 0;
  virtual void InsertField(int index, TDbFieldRef* field) = 0;
  // Frees the reference; its former index, or -1 when it is not held.
  virtual int RemoveField(TDbFieldRef* field) = 0;
  virtual int AppendTable(TDbTableRef* table) = 0;
  // Brings the names into the server's form (convertor may be null) and
  // links every field reference to its table, expanding a bare "*" into
  // one reference per table. Earlier field references are freed.
  virtual void ResolveReferences(const Ref<IDbIdentifierConvertor>& convertor) = 0;
  virtual TDbTableRef* TableByFullName(const std::string& catalog, const std::string& schema,
                                       const std::string& table) = 0;
  // By alias first, then by table name.
  virtual TDbTableRef* TableByShortName(const std::string& name) = 0;
  // By alias first, then by field name; null for an empty name.
  virtual TDbFieldRef* FieldByShortName(const std::string& name) = 0;
  // The first unclaimed reference that fits result column `columnNumber`
  // (1-based) labelled `columnName`; it is marked claimed. Null when none.
  virtual TDbFieldRef* ClaimFieldForColumn(int columnNumber, const std::string& columnName) = 0;
  virtual int FieldCount() = 0;
  virtual int TableCount() = 0;
  virtual TDbFieldRef* FieldAt(int index) = 0;
  virtual TDbTableRef* TableAt(int index) = 0;
  // Whether the name of a column's table tells which of the SELECT's rows
  // the column's value comes from: the SELECT reads stored tables only
  // (no derived table, WITH query, function or renamed columns), none of
  // them twice (two instances of a table share its name), and is no union
  // or other combination of SELECTs.
  virtual bool PinsColumnsToTables() = 0;
};
MX_REGISTER_INTERFACE(IDbSelectSchema);

class TDbSelectSchema : public TDbAbstractObject, public virtual IDbSelectSchema {
 public:
  TDbSelectSchema() = default;

  int AppendField(TDbFieldRef* field) override;
  void InsertField(int index, TDbFieldRef* field) override;
  int RemoveField(TDbFieldRef* field) override;
  int AppendTable(TDbTableRef* table) override;
  void ResolveReferences(const Ref<IDbIdentifierConvertor>& convertor) override;
  TDbTableRef* TableByFullName(const std::string& catalog, const std::string& schema,
                               const std::string& table) override;
  TDbTableRef* TableByShortName(const std::string& name) override;
  TDbFieldRef* FieldByShortName(const std::string& name) override;
  TDbFieldRef* ClaimFieldForColumn(int columnNumber, const std::string& columnName) override;
  int FieldCount() override { return fieldRefs_.Count(); }
  int TableCount() override { return tableRefs_.Count(); }
  TDbFieldRef* FieldAt(int index) override {
    return static_cast<TDbFieldRef*>(fieldRefs_.Items(index));
  }
  TDbTableRef* TableAt(int index) override {
    return static_cast<TDbTableRef*>(tableRefs_.Items(index));
  }
  bool PinsColumnsToTables() override;

  // The text combines the rows of several SELECTs (UNION, INTERSECT,
  // EXCEPT): its rows are not those of the FROM list read here.
  bool Combined = false;

 private:
  TObjectList fieldRefs_{true};
  TObjectList tableRefs_{true};
};
