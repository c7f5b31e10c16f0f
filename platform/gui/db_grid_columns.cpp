/*
 * Resolves what each column of a data grid shows and tells the grid when that changes. A column
 * finds its field by name in the grid's dataset and remembers the pointer. Caption, width and
 * alignment are derived from the field or grid until a setter stores a value and raises its flag.
 * Column changes pass through the collection's Update to the grid's ColumnsChanged, while Notify
 * and SetState track whether the column set is default or customized.
 */
#include "platform/gui/db_grid_columns.h"

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/gui/db_grid.h"

namespace {

bool IsNumber(TFieldType Type) {
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
      return true;
    default:
      return false;
  }
}

}  // namespace

// --- TColumnTitle ----------------------------------------------------------------------

std::string TColumnTitle::Caption() const {
  // The flag decides, not the text, so a caption set to an empty string stays empty.
  if (captionSet_) return caption_;
  if (TField* field = column_->Field()) return field->DisplayLabel();
  return column_->FieldName();
}

void TColumnTitle::SetCaption(const std::string& Value) {
  // Setting the text already shown by default still goes through, because it pins the caption
  // against later field changes.
  if (captionSet_ && Value == caption_) return;
  caption_ = Value;
  captionSet_ = true;
  column_->TitleChanged();
}

void TColumnTitle::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  column_->TitleChanged();
}

void TColumnTitle::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TColumnTitle*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  caption_ = other->caption_;
  // Copying the flag too lets an unset caption keep following this column's own field.
  captionSet_ = other->captionSet_;
  alignment_ = other->alignment_;
  column_->TitleChanged();
}

// --- TColumn -----------------------------------------------------------------------------

TColumn::TColumn(TCollection* Collection)
    : TCollectionItem(nullptr), title_(std::make_unique<TColumnTitle>(this)) {
  // Joins the collection only now that the title exists: the collection
  // tells the grid, which reads the new column.
  SetCollection(Collection);
}

// Leaves the collection while the title and other members still exist, since members are destroyed
// after this body.
TColumn::~TColumn() { SetCollection(nullptr); }

void TColumn::SetFieldName(const std::string& Value) {
  if (Value == fieldName_) return;
  fieldName_ = Value;
  fieldKnown_ = false;
  Changed(false);
}

TField* TColumn::Field() const {
  // Only a lookup in an active dataset is remembered, even when it finds nothing; until then each
  // call tries again and returns null.
  if (!fieldKnown_) {
    field_ = nullptr;
    TCustomDBGrid* grid = Grid();
    TDataSet* dataSet = grid ? grid->DataSet() : nullptr;
    if (dataSet && dataSet->Active() && !fieldName_.empty()) {
      field_ = dataSet->FindField(fieldName_);
      fieldKnown_ = true;
    }
  }
  return field_;
}

int TColumn::Width() const {
  if (widthSet_) return width_;
  TCustomDBGrid* grid = Grid();
  return grid ? grid->DefaultColumnWidth(this) : 64;
}

void TColumn::SetWidth(int Value) {
  // Clamping comes before the comparison, so -5 on a column explicitly set to 0 changes nothing.
  if (Value < 0) Value = 0;
  if (widthSet_ && Value == width_) return;
  width_ = Value;
  widthSet_ = true;
  Changed(false);
}

TAlignment TColumn::Alignment() const {
  if (alignmentSet_) return alignment_;
  TField* field = Field();
  return field && IsNumber(field->DataType()) ? taRightJustify : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment Value) {
  if (alignmentSet_ && Value == alignment_) return;
  alignment_ = Value;
  alignmentSet_ = true;
  Changed(false);
}

void TColumn::SetReadOnly(bool Value) {
  if (Value == readOnly_) return;
  readOnly_ = Value;
  Changed(false);
}

void TColumn::SetVisible(bool Value) {
  if (Value == visible_) return;
  visible_ = Value;
  Changed(false);
}

TCustomDBGrid* TColumn::Grid() const {
  auto* columns = dynamic_cast<TDBGridColumns*>(Collection());
  return columns ? columns->Grid() : nullptr;
}

std::string TColumn::DisplayName() const {
  return fieldName_.empty() ? TCollectionItem::DisplayName() : fieldName_;
}

void TColumn::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TColumn*>(Source);
  if (!other) {
    TCollectionItem::Assign(Source);
    return;
  }
  // Groups the changes so the grid is not told about a half-copied column.
  if (TCollection* c = Collection()) c->BeginUpdate();
  fieldName_ = other->fieldName_;
  fieldKnown_ = false;
  width_ = other->width_;
  widthSet_ = other->widthSet_;
  alignment_ = other->alignment_;
  alignmentSet_ = other->alignmentSet_;
  readOnly_ = other->readOnly_;
  visible_ = other->visible_;
  title_->Assign(other->title_.get());
  if (TCollection* c = Collection()) c->EndUpdate();
}

// --- TDBGridColumns -----------------------------------------------------------------------------

TDBGridColumns::TDBGridColumns(TCustomDBGrid* Grid)
    : TCollection(CollectionItemClass<TColumn>()), grid_(Grid) {
  SetPropName("Columns");
}

void TDBGridColumns::SetState(TDBGridColumnsState Value) {
  if (Value == csDefault) {
    // Keeps Notify from marking the set customized while Clear removes the old columns.
    defaulting_ = true;
    try {
      Clear();
    } catch (...) {
      // Without this reset, later column changes would no longer count as customizing.
      defaulting_ = false;
      throw;
    }
    defaulting_ = false;
    state_ = csDefault;
    if (grid_) {
      grid_->DefaultColumns();
      grid_->ColumnsChanged();
    }
  } else {
    state_ = csCustomized;
  }
}

void TDBGridColumns::RebuildColumns() {
  TDataSet* dataSet = grid_ ? grid_->DataSet() : nullptr;
  BeginUpdate();
  try {
    Clear();
    if (dataSet && dataSet->Active())
      for (int i = 0; i < dataSet->FieldCount(); ++i)
        Add()->SetFieldName(dataSet->Fields()->Fields(i)->FieldName());
  } catch (...) {
    EndUpdate();
    throw;
  }
  // Set explicitly because Notify may not run when nothing was removed or added, and before
  // EndUpdate so the grid sees the final state.
  state_ = csCustomized;
  EndUpdate();
}

TPersistent* TDBGridColumns::Owner() const { return grid_; }

void TDBGridColumns::Update(TCollectionItem*) {
  if (grid_) grid_->ColumnsChanged();
}

void TDBGridColumns::Notify(TCollectionItem*, TCollectionNotification) {
  if (!defaulting_) state_ = csCustomized;
}
