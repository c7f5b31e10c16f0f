#pragma once
// The dataset search: `TDBSearch` sits beside a dataset; `Execute` with a
// field (the clicked grid column's) opens the modal dialog `TSearchForm2`
// ("Hledat"), in which the user chooses the field, types a value and either
// jumps to the first record holding it (OK: "Record not found" keeps the
// dialog open when none does) or browses the list of the field's values,
// optionally only those containing the typed text ("hledat i části"). The
// dataset's current record follows the list while browsing (and goes back
// to the opening record when no value contains the text, OK then taking
// nothing: "Record not found"); Cancel returns it to the record that was
// current when the dialog opened.
//
// The dialog is a skinned one: a skinned form in the DeepBlue look fills
// it, draws its title bar and frame and holds the skinned controls; the
// owner's theme manager, when it has one, gives the look when shown.
//
// Thread rule: user-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/db_types.h"
#include "platform/gui/dialog_form.h"
#include "platform/rtl/collection.h"

class TDataSet;
class TField;
class TPanel;
class TLabel;
class TscComboBox;
class TscMaskEdit;
class TscListBox;
class TscButton;
class TscCheckBox;
class TscForm;
class TscThemeManager;

enum TSearchKind { skNormal, skExtended, skContext };

// One field offered by the search, named by FieldName.
class TFieldItem : public TCollectionItem {
 public:
  explicit TFieldItem(TCollection* Collection) : TCollectionItem(Collection) {}

  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& Value);
  std::string DisplayName() const override;
  void Assign(TPersistent* Source) override;
  // The field of that name in the owning search's dataset, or null.
  TField* Field() const;

 private:
  std::string fieldName_;
};

// The fields a TDBSearch offers, in order; owned by the search and read
// from its form description as "Fields" (the items read replace the ones
// held). In a namespace of its own: the dataset's field list has the
// global name.
namespace DBSearch {
class TFields : public TOwnedCollection {
 public:
  explicit TFields(TPersistent* AOwner);

  TFieldItem* Items(int Index) const { return static_cast<TFieldItem*>(TCollection::Items(Index)); }
  // A new item at the end naming `FieldName`.
  TFieldItem* AddField(const std::string& FieldName);
};
}  // namespace DBSearch

class TDBSearch : public TComponent {
 public:
  explicit TDBSearch(TComponent* AOwner);
  ~TDBSearch() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* Value);
  TSearchKind SearchKind() const { return searchKind_; }
  void SetSearchKind(TSearchKind Value) { searchKind_ = Value; }
  // The fields offered, in order; an item naming a field the dataset lacks
  // is left out, and with none left every field is offered.
  DBSearch::TFields* Fields() const { return fields_.get(); }
  void SetFields(DBSearch::TFields* Value) { fields_->Assign(Value); }

  // Opens the dialog with `Field` chosen; true when closed with OK.
  bool Execute(TField* Field);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TDataSet* dataSet_ = nullptr;
  TSearchKind searchKind_ = skNormal;
  std::unique_ptr<DBSearch::TFields> fields_;
};

// Registers TDBSearch (DataSet, SearchKind, Fields) and TFieldItem
// (FieldName) for form descriptions; safe to call more than once.
void RegisterDbSearchClasses();

// The dialog over `DataSet` with `FieldList` offered (every showable field
// when empty) and `StartField` chosen; Kind skExtended opens with the value
// list, skContext also with the substring search. False without a dataset,
// without a field to offer, or when not closed with OK.
bool RunSearchDialog(TDataSet* DataSet, const std::vector<TField*>& FieldList, TField* StartField,
                     TSearchKind Kind, TComponent* Owner);

// The display text of a lookup field: the key field's value, replaced by the
// lookup dataset's result when that dataset is open. It has the shape of a
// field's get-text handler.
void LookupDisplayText(TField* Sender, std::string& Text, bool DisplayText);

// Shift 1, Alt 2, Ctrl 4, as the keys are held now.
int ReadShiftKeys();

// How "Record not found" is said; the default shows an error message box.
std::function<void(const std::string& Text)>& SearchMessageProc();

class TSearchForm2 : public TDialogForm {
 public:
  // Remembers the dataset's current record and fills the field combo; with
  // no field to offer, HasFields() is false.
  TSearchForm2(TComponent* AOwner, TField* StartField, const std::vector<TField*>& FieldList,
               TDataSet* DataSet);
  ~TSearchForm2() override;

  bool HasFields() const { return !offered_.empty(); }
  TField* SearchField() const { return field_; }

  // The handlers, callable by code as the controls call them.
  void cbFieldsChange();
  void ckExtendedSearchClick();
  void ckContextClick();
  void edTemplateChange();
  void edTemplateKeyPress(char& Key);
  // Makes list entry `Index` the chosen one, as a click does.
  void ChooseListEntry(int Index);
  // The first entry not less than `Text` (ignoring case, each entry cut to
  // the text's length); Found is false when every entry is less.
  bool FindListPrefix(const std::string& Text, int& Position) const;
  void FilterValueList(const std::string& Text);
  void UpdateOkDefault();
  // The closing with `Result`: false when the dialog stays open (OK on a
  // typed value no record has).
  bool FinishWith(TModalResult Result);
  // Locates the typed text in the search field; true when found (or when
  // the field cannot be located directly).
  bool LocateTyped();

  TPanel* patop = nullptr;
  TPanel* pamiddle = nullptr;
  TPanel* pabottom = nullptr;
  TLabel* laFields = nullptr;
  TscComboBox* cbFields = nullptr;
  TLabel* laTemplate = nullptr;
  TscMaskEdit* edtemplate = nullptr;
  TscListBox* lbfindvalues = nullptr;
  TscButton* btok = nullptr;
  TscButton* btcancel = nullptr;
  TscCheckBox* ckExtendedSearch = nullptr;
  TscCheckBox* ckContext = nullptr;
  TscForm* scForm1 = nullptr;
  // Passes the owner's look to the skinned controls above.
  TscThemeManager* scThemeManager1 = nullptr;

 private:
  void ApplyLayout();
  void TakeOwnersLook();
  void SetTemplateQuietly(const std::string& Text);
  void FollowEntry(int Index, bool Focused);
  bool Locatable(TField* Field) const;
  void HandleChildKey(std::uint16_t& Key);

  TDataSet* dataSet_;
  TBookmark opening_;
  std::vector<TField*> offered_;
  TField* field_ = nullptr;
  std::vector<TBookmarkStr> bookmarks_;
  std::vector<std::string> texts_;
  // For each list box entry: its index into texts_ / bookmarks_.
  std::vector<int> shown_;
  int quiet_ = 0;
  // While a key is handed to the list: the list's own key handling shows
  // it to this form (which previews keys) again, and it is the list's then.
  bool keyToList_ = false;
};
