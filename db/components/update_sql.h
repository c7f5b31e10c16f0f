#pragma once
// TDbUpdateSQL: the update object of an updatable dataset. It holds three
// SQL texts (modify, insert, delete) with named parameters and, attached as
// the dataset's UpdateObject, becomes the cached result set's resolver:
// every posted row change is written by running the matching text. A
// parameter named after a column takes the row's new value (":ico",
// ":NEW_ico") or its value before the change (":OLD_ico"); any other name
// takes the value of the update object's parameter of that name, with its
// full type. With MultiStatements a text may hold several statements
// separated by ";", run in order; the first that fails stops the row.
//
// The component's interface count does not own it: releasing the resolver
// reference never frees it.

#include <memory>
#include <string>

#include "db/components/sql_strings.h"
#include "db/dbc/abstract_cached_result_set.h"
#include "platform/data/params.h"
#include "platform/rtl/classes.h"

class TDbAbstractDataset;

class TDbUpdateSQL : public TComponent, public virtual IDbCachedResolver {
 public:
  explicit TDbUpdateSQL(TComponent* AOwner);
  ~TDbUpdateSQL() override;

  // --- IInterface: counted by nobody ---------------------------------------
  int AddRef() override { return 1; }
  int Release() override { return 1; }
  HResult QueryInterface(const TGUID& IID, void** Obj) override;

  // --- Properties ----------------------------------------------------------
  TDbSQLStrings* DeleteSQL() const { return deleteSQL_.get(); }
  void SetDeleteSQL(TStrings* Value) { AssignText(deleteSQL_.get(), Value); }
  TDbSQLStrings* InsertSQL() const { return insertSQL_.get(); }
  void SetInsertSQL(TStrings* Value) { AssignText(insertSQL_.get(), Value); }
  TDbSQLStrings* ModifySQL() const { return modifySQL_.get(); }
  void SetModifySQL(TStrings* Value) { AssignText(modifySQL_.get(), Value); }
  // Every distinct parameter name of the three texts once, in the order
  // modify, insert, delete.
  TParams* Params() const { return params_.get(); }
  // Copies the values of the same-named parameters.
  void SetParams(TParams* Value);
  TParam* ParamByName(const std::string& Name) const { return params_->ParamByName(Name); }
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool Value);
  bool MultiStatements() const { return multiStatements_; }
  void SetMultiStatements(bool Value);
  TDbAbstractDataset* DataSet() const { return dataset_; }
  // Called by the dataset that takes this update object.
  void BindDataset(TDbAbstractDataset* Dataset);

  // --- IDbCachedResolver ------------------------------------------------------
  // Server defaults are not read back into rows written by an update object.
  void FillDefaultValues(IDbCachedResultSet*, TDbRowAccessor*) override {}
  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;

  TNotifyEvent BeforeDeleteSQL, BeforeInsertSQL, BeforeModifySQL;
  TNotifyEvent AfterDeleteSQL, AfterInsertSQL, AfterModifySQL;

  static void RegisterClass();

 protected:
  // Binds every marker of one statement from the row images or Params.
  void BindRowParameters(IDbCachedResultSet* ResultSet, IDbPreparedStatement* Statement,
                         const TDbSQLStatement& SqlStatement, TDbRowAccessor* OldRowAccessor,
                         TDbRowAccessor* NewRowAccessor);

 private:
  void RebuildParams();
  static void AssignText(TDbSQLStrings* Target, TStrings* Value) {
    if (Value)
      Target->Assign(Value);
    else
      Target->Clear();
  }
  void Fire(const TNotifyEvent& Event) {
    if (Event) Event(this);
  }

  TDbAbstractDataset* dataset_ = nullptr;
  std::unique_ptr<TDbSQLStrings> deleteSQL_;
  std::unique_ptr<TDbSQLStrings> insertSQL_;
  std::unique_ptr<TDbSQLStrings> modifySQL_;
  std::unique_ptr<TParams> params_;
  bool paramCheck_ = true;
  bool multiStatements_ = true;
};
