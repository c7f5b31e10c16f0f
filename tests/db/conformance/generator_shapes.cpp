// The shapes of the engine families' tables, shared by their paths.

#include "tests/db/conformance/generator_shapes.h"

namespace generator {

TGeneratorShapes MariaDBShapes() {
  // Keys AUTO_INCREMENT numbers and a trigger changes, MyISAM tables, zero
  // dates, strict sessions, the collations that ignore case, accents or
  // nothing.
  TGeneratorShapes shapes;
  shapes.FilledKeys = {TKeyFill::kAutoIncrement, TKeyFill::kPlusTrigger};
  shapes.Collations = {TCollation::kCaseInsensitive, TCollation::kAccentInsensitive,
                       TCollation::kExact};
  shapes.MyISAM = true;
  shapes.ZeroDates = true;
  shapes.StrictMode = true;
  shapes.UpdatableView = true;
  shapes.QualifiedTable = true;  // in another database
  shapes.MoreKinds = {TKind::kUnsignedBigInt,
                      TKind::kUnsignedInt,
                      TKind::kWideDecimal,
                      TKind::kTime,
                      TKind::kFractionTimestamp,
                      TKind::kUuid,
                      TKind::kBoolean,
                      TKind::kEnum,
                      TKind::kSet,
                      TKind::kJson};
  return shapes;
}

TGeneratorShapes PostgreSQLShapes() {
  // Keys a sequence, an identity or a trigger fills or a trigger changes,
  // moments with offsets, nondeterministic collations, a session time zone
  // with daylight saving.
  TGeneratorShapes shapes;
  shapes.FilledKeys = {TKeyFill::kSerial,           TKeyFill::kIdentity,
                       TKeyFill::kIdentityAlways,   TKeyFill::kSequenceDefault,
                       TKeyFill::kGeneratorTrigger, TKeyFill::kPlusTrigger};
  shapes.OffsetMoments = true;
  shapes.Collations = {TCollation::kCaseInsensitive, TCollation::kAccentInsensitive,
                       TCollation::kExact};
  shapes.SessionTimeZone = true;
  shapes.UpdatableView = true;
  shapes.QualifiedTable = true;
  shapes.MoreKinds = {TKind::kWideDecimal, TKind::kFractionTimestamp,
                      TKind::kUuid,        TKind::kBoolean,
                      TKind::kBit,         TKind::kJson,
                      TKind::kInterval,    TKind::kMoney,
                      TKind::kIntArray,    TKind::kTextArray};
  shapes.OddDoubles = {"NaN", "Infinity", "-Infinity", "-0"};
  return shapes;
}

TGeneratorShapes SQLiteShapes() {
  // Keys numbered as the row's number (with and without AUTOINCREMENT) and
  // changed by a trigger after the insert, NOCASE.
  TGeneratorShapes shapes;
  shapes.FilledKeys = {TKeyFill::kRowid, TKeyFill::kRowidAutoincrement, TKeyFill::kPlusTrigger};
  shapes.Collations = {TCollation::kCaseInsensitive, TCollation::kExact};
  shapes.MoreKinds = {TKind::kFractionTimestamp};
  shapes.WithoutRowid = true;
  // (No view: a view of SQLite takes no edit without INSTEAD OF triggers.)
  // (The engine stores no NaN: it reads as NULL.)
  shapes.OddDoubles = {"9e999", "-9e999", "-0.0"};
  return shapes;
}

void OverOdbc(TGeneratorShapes& shapes) {
  shapes.TriggerKeysUnknown = true;
  shapes.FilledKeysReadOnly = true;
}

}  // namespace generator
