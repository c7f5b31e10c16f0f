#include "db/drivers/interbase/interbase_cached_result_set.h"

#include <cstring>

void TDbInterbase6CachedResultSet::FetchInto(TDbRowAccessor& accessor) {
  CheckAvailable();
  if (accessor.LayoutId() != targetLayout_ || RowAccessor->LayoutId() != ownLayout_) {
    targetLayout_ = accessor.LayoutId();
    ownLayout_ = RowAccessor->LayoutId();
    // Slots of the same types and sizes hold the same bytes for a value;
    // blob slots hold references and are never copied so.
    sameLayout_ = !accessor.HasBlobs() && !RowAccessor->HasBlobs() &&
                  accessor.ColumnTypes() == RowAccessor->ColumnTypes() &&
                  accessor.ColumnLengths() == RowAccessor->ColumnLengths();
  }
  TDbRowBuffer* target = accessor.RowBuffer();
  if (!sameLayout_ || !target) {
    accessor.FetchFrom(this);
    return;
  }
  uint8_t* columns = target->Columns();
  std::memcpy(columns, RowAccessor->RowBuffer()->Columns(),
              static_cast<size_t>(RowAccessor->ColumnsSize()));
  // A column without a value is one nobody set, as a null the getters
  // read leaves it (not one made null on purpose, nor a no-date).
  for (const int32_t offset : accessor.ColumnOffsets())
    if (columns[offset] != 0) columns[offset] = 1;
}
