#pragma once
// The vocabulary of the engine-neutral database interfaces: column types,
// isolation levels, result-set options, nullability and logging categories.
// Every enumeration is stored in one byte; the numeric values are fixed.

#include <cstdint>
#include <vector>

// The type of a column or a parameter.
enum TDbSQLType : uint8_t {
  stUnknown,
  stBoolean,
  stByte,
  stShort,
  stInteger,
  stLong,
  stFloat,
  stDouble,
  stBigDecimal,
  stString,
  stUnicodeString,
  stBytes,
  stDate,
  stTime,
  stTimestamp,
  stAsciiStream,
  stUnicodeStream,
  stBinaryStream
};

// A growable array of column or parameter types.
using TDbSQLTypeArray = std::vector<TDbSQLType>;

// tiNone: no isolation level chosen (a new connection starts with it).
enum TDbTransactIsolationLevel : uint8_t {
  tiNone,
  tiReadUncommitted,
  tiReadCommitted,
  tiRepeatableRead,
  tiSerializable
};

// Whether a result set may move backwards.
enum TDbResultSetKind : uint8_t { rkForwardOnly, rkScrollInsensitive };

// Whether the rows of a result set may be changed.
enum TDbResultSetAccess : uint8_t { raReadOnly, raUpdatable };

// The fetch direction.
enum TDbFetchOrder : uint8_t { foForward };

// Whether a column admits nulls.
enum TDbNullability : uint8_t { nlNoNulls, nlNullable, nlUnknown };

// The kind of a logged event.
enum TDbLogCategory : uint8_t { lgConnect, lgDisconnect, lgTransaction, lgExecute, lgOther };
