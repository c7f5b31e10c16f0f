#pragma once
// TDbAbstractDataset: the updatable query dataset. It asks for an updatable
// result (a cached result set with the driver's resolver) and maps the
// dataset model's insert, edit, post, cancel and delete onto the cached
// result set's row operations: each posted record is written to the
// database at once through the resolver, or, with CachedUpdates, kept
// pending until ApplyUpdates writes all of them in one transaction. An
// update object (TDbUpdateSQL) can replace the generated SQL, and a sequence
// component can number new records.
//
// Pending cached updates are never dropped silently: closing, refreshing,
// changing the SQL text or the connection, and disconnecting the connection
// component raise EDbDatabaseError "Cached updates are pending; apply or
// cancel them first" while any are pending. Only destroying the dataset or
// its connection component discards them.
//
// Thread rule: a dataset belongs to the thread of the forms.

#include <cstdint>
#include <functional>
#include <string>

#include "db/components/abstract_ro_dataset.h"
#include "db/dbc/abstract_cached_result_set.h"

class TDbUpdateSQL;
class TDbSequence;

enum TDbUpdateMode : uint8_t { umUpdateChanged, umUpdateAll };
enum TDbWhereMode : uint8_t { wmWhereKeyOnly, wmWhereAll };

enum TUpdateAction : uint8_t { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };
using TUpdateRecordEvent =
    std::function<void(TDataSet* DataSet, TUpdateKind UpdateKind, TUpdateAction& UpdateAction)>;

class TDbAbstractDataset : public TDbAbstractRODataset {
 public:
  explicit TDbAbstractDataset(TComponent* AOwner);
  ~TDbAbstractDataset() override;

  // --- Properties ------------------------------------------------------------
  // Writing acts on the open result at once; switching off writes what is
  // pending (it stays on, with the rows pending, when that fails).
  bool CachedUpdates() const { return cachedUpdates_; }
  void SetCachedUpdates(bool Value);
  // Writing replaces the open result's resolver at once; none puts the
  // driver's back.
  TDbUpdateSQL* UpdateObject() const { return updateObject_; }
  void SetUpdateObject(TDbUpdateSQL* Value);
  // The modes are read when the statement is prepared: a different value
  // closes the dataset.
  TDbUpdateMode UpdateMode() const { return updateMode_; }
  void SetUpdateMode(TDbUpdateMode Value);
  TDbWhereMode WhereMode() const { return whereMode_; }
  void SetWhereMode(TDbWhereMode Value);
  TDbSequence* Sequence() const { return sequence_; }
  void SetSequence(TDbSequence* Value);
  const std::string& SequenceField() const { return sequenceField_; }
  void SetSequenceField(const std::string& Value) { sequenceField_ = Value; }
  bool ReadOnly() const { return !RequestLive; }
  // Closes the dataset when the value changes.
  void SetReadOnly(bool Value);

  // --- Cached updates ----------------------------------------------------------
  // Whether posted changes wait to be written.
  bool UpdatesPending();
  // Writes every pending change, in the order they were made, in one
  // transaction (its own when the connection component is in auto-commit
  // mode, else the caller's). When one row fails the transaction is rolled
  // back, every change stays pending as it was, and the failure is raised
  // as EDbDatabaseError with the server's or the resolver's message. Where
  // no transaction holds the writes (a driver whose statements commit
  // themselves), the rows written
  // before the failing one stay written and are no longer pending.
  void ApplyUpdates();
  // ApplyUpdates of whatever is still pending: after a successful
  // ApplyUpdates nothing is left to commit.
  void CommitUpdates();
  // Drops every pending change: rows take their values before the first
  // change, inserted rows disappear, deleted rows come back.
  void CancelUpdates();
  // CancelUpdates for the current record only.
  void RevertRecord();

  void RequireNoPendingUpdates() override;
  // The update object is going away: the dataset closes (it stays open
  // while changes are pending) and the driver's resolver takes over.
  void UpdateObjectRemoved();

  // --- Provider support ----------------------------------------------------------
  // Writes one record of a provider's delta: modify and delete find the
  // record by the delta's old key values; false when it is not found or
  // anything fails. The position and the active state are restored.
  bool PSUpdateRecord(TUpdateKind UpdateKind, TDataSet* Delta) override;

  // Kept for the forms; no operation of this class fires them.
  TDataSetErrorEvent OnApplyUpdateError;
  TUpdateRecordEvent OnUpdateRecord;

  // Registers the class and its component properties.
  static void RegisterClass();

 protected:
  Ref<IDbPreparedStatement> PrepareQueryStatement(const std::string& SQLText,
                                                  TStrings* StatementProperties) override;
  Ref<IDbResultSet> OpenQueryResult(const std::string& SQLText, int32_t MaxRows) override;
  void InternalClose() override;
  void InternalCancel() override;
  void InternalEdit() override {}
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
  void InternalDelete() override;
  void InternalPost() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Writes the edited record into the cached result set.
  void PostEditedRow();
  // "Field '%s' must have a value" for a required, writable data field
  // that holds no value (the post checks of the platform's dataset, but
  // for a date the server holds that is no date, and in a new record for a
  // column the server may fill).
  void CheckRequiredValues();

  const Ref<IDbCachedResultSet>& CachedRows() const { return cachedRows_; }

 private:
  // The current record buffer, else EDbDatabaseError "Internal error".
  TDbRowBuffer* RequireCurrentBuffer();
  // Whether the server may fill the result column of a new row (its
  // DEFAULT, auto-increment or identity, a computed column, a trigger
  // before the INSERT; asked of the driver's resolver).
  bool ServerMayFill(int32_t Column);
  bool LocateDeltaRecord(TDataSet* Delta);
  void ApplyDeltaValues(TDataSet* Delta);
  void ReplaceResolver();

  bool cachedUpdates_ = false;
  TDbUpdateSQL* updateObject_ = nullptr;
  TDbSequence* sequence_ = nullptr;
  std::string sequenceField_;
  TDbUpdateMode updateMode_ = umUpdateChanged;
  TDbWhereMode whereMode_ = wmWhereKeyOnly;
  Ref<IDbCachedResultSet> cachedRows_;
  Ref<IDbCachedResolver> defaultResolver_;
};
