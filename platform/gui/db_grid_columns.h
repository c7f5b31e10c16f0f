#pragma once
// The columns of a data grid: each shows one field of the grid's dataset,
// found by FieldName, under a title, with a width, an alignment, and
// whether it is shown and may be edited. A grid whose columns were never
// set up (State csDefault) makes one column per visible field whenever its
// dataset opens or changes its fields; columns added or changed by code or
// by a form description (csCustomized) stay as they are.
//
// Thread rule: user-interface thread only.

#include <memory>
#include <string>

#include "platform/gui/control.h"
#include "platform/rtl/collection.h"

class TColumn;
class TCustomDBGrid;
class TField;

// The title of a column: its caption (the field's display label until one
// is set) and the caption's alignment.
class TColumnTitle : public TPersistent {
 public:
  explicit TColumnTitle(TColumn* Column) : column_(Column) {}

  std::string Caption() const;
  void SetCaption(const std::string& Value);
  bool CaptionStored() const { return captionSet_; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  void Assign(TPersistent* Source) override;

 private:
  TColumn* column_;
  std::string caption_;
  bool captionSet_ = false;
  TAlignment alignment_ = taLeftJustify;
};

class TColumn : public TCollectionItem {
 public:
  explicit TColumn(TCollection* Collection);
  ~TColumn() override;

  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& Value);
  // The field of the grid's open dataset named FieldName, or null.
  TField* Field() const;
  TColumnTitle* Title() const { return title_.get(); }
  // The width set, else one that fits the field's values and the title.
  int Width() const;
  void SetWidth(int Value);
  bool WidthStored() const { return widthSet_; }
  // The alignment set, else right for numbers and left for the rest.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  bool AlignmentStored() const { return alignmentSet_; }
  // A read-only column (or one whose field is read-only) is not edited.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);

  // The grid the column belongs to, or null.
  TCustomDBGrid* Grid() const;
  std::string DisplayName() const override;
  void Assign(TPersistent* Source) override;

  // Forgets the field found last (the dataset closed or changed its fields).
  void ForgetField() const { fieldKnown_ = false; }

 private:
  friend class TColumnTitle;
  void TitleChanged() { Changed(false); }

  std::string fieldName_;
  std::unique_ptr<TColumnTitle> title_;
  int width_ = 0;
  bool widthSet_ = false;
  TAlignment alignment_ = taLeftJustify;
  bool alignmentSet_ = false;
  bool readOnly_ = false;
  bool visible_ = true;
  mutable TField* field_ = nullptr;
  mutable bool fieldKnown_ = false;
};

enum TDBGridColumnsState { csDefault, csCustomized };

class TDBGridColumns : public TCollection {
 public:
  explicit TDBGridColumns(TCustomDBGrid* Grid);

  TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
  TColumn* Items(int Index) const { return static_cast<TColumn*>(TCollection::Items(Index)); }
  TCustomDBGrid* Grid() const { return grid_; }
  // csDefault: the columns follow the dataset's fields (setting it makes
  // them so at once); csCustomized: the columns are kept.
  TDBGridColumnsState State() const { return state_; }
  void SetState(TDBGridColumnsState Value);
  // Makes customized columns of every field of the open dataset.
  void RebuildColumns();
  TPersistent* Owner() const override;

 protected:
  void Update(TCollectionItem* Item) override;
  // Columns added or removed by anyone but the grid make the set custom.
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

 private:
  friend class TCustomDBGrid;
  TCustomDBGrid* grid_;
  TDBGridColumnsState state_ = csDefault;
  // Set while the grid itself makes the default columns.
  bool defaulting_ = false;
};
