/*
 * Lets the user find a record by the value of one field, through a modal dialog that leaves the
 * dataset on the record chosen. TDBSearch::Execute turns its stored field names into live fields
 * and hands them to RunSearchDialog, which builds and shows a TSearchForm2. Without the value
 * list, the form locates the typed text only on OK; with it, the field's values are read into
 * texts_ and bookmarks_, and the dataset follows the selected entry at once. shown_ ties the list
 * box rows to those two vectors, so it must be refilled whenever the list box is. FinishWith
 * decides whether the dialog may close.
 */
#include "util/db_search.h"

#include <algorithm>
#include <mutex>

#include "platform/data/data_classes.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/gui_classes.h"
#include "platform/gui/label.h"
#include "platform/gui/message_dialog.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/text.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_check_box.h"
#include "ui/skin/skin_combo_box.h"
#include "ui/skin/skin_dialogs_form.h"
#include "ui/skin/skin_edit.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_list_box.h"
#include "ui/skin/theme_manager.h"
#include "util/unit_versions.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kDbSearchUnitVersion{"util/db_search.cpp", MX_VERSION, "", "util"};
const TUnitVersionRegistration kDbSearchUnitRegistration(kDbSearchUnitVersion);

// --- TFieldItem, TFields -----------------------------------------------------

void TFieldItem::SetFieldName(const std::string& Value) {
  // Setting the same name again returns before Changed, so the collection hears only of real
  // changes.
  if (fieldName_ == Value) return;
  fieldName_ = Value;
  Changed(false);
}

std::string TFieldItem::DisplayName() const {
  return fieldName_.empty() ? TCollectionItem::DisplayName() : fieldName_;
}

void TFieldItem::Assign(TPersistent* Source) {
  if (auto* item = dynamic_cast<TFieldItem*>(Source)) {
    SetFieldName(item->FieldName());
    return;
  }
  TCollectionItem::Assign(Source);
}

// Resolved by name at each call and not cached, so a new dataset or name counts from the next call
// on. An item outside a TDBSearch's collection gives null.
TField* TFieldItem::Field() const {
  auto* search = Collection() ? dynamic_cast<TDBSearch*>(Collection()->Owner()) : nullptr;
  if (!search || !search->DataSet() || fieldName_.empty()) return nullptr;
  return search->DataSet()->FindField(fieldName_);
}

namespace DBSearch {

TFields::TFields(TPersistent* AOwner)
    : TOwnedCollection(AOwner, CollectionItemClass<TFieldItem>()) {
  SetPropName("Fields");
}

TFieldItem* TFields::AddField(const std::string& FieldName) {
  // The cast holds because the constructor names TFieldItem as the item class that Add creates.
  auto* item = static_cast<TFieldItem*>(Add());
  item->SetFieldName(FieldName);
  return item;
}

}  // namespace DBSearch

// --- TDBSearch ---------------------------------------------------------------

TDBSearch::TDBSearch(TComponent* AOwner)
    : TComponent(AOwner), fields_(std::make_unique<DBSearch::TFields>(this)) {}

// Without this the dataset would keep a pointer to a destroyed search and notify it later.
TDBSearch::~TDBSearch() {
  if (dataSet_) dataSet_->RemoveFreeNotification(this);
}

void TDBSearch::SetDataSet(TDataSet* Value) {
  if (dataSet_ == Value) return;
  // The old dataset is let go before the new one is asked to report its destruction, so the search
  // is registered with one dataset at a time.
  if (dataSet_) dataSet_->RemoveFreeNotification(this);
  dataSet_ = Value;
  if (dataSet_) dataSet_->FreeNotification(this);
}

void TDBSearch::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Once the dataset is being destroyed the pointer is dropped: Execute then returns false and the
  // destructor has nothing to unregister from.
  if (Operation == opRemove && AComponent == dataSet_) dataSet_ = nullptr;
}

bool TDBSearch::Execute(TField* Field) {
  if (!dataSet_) return false;
  std::vector<TField*> list;
  // Items that resolve to no field are left out; an empty list makes the form choose among the
  // dataset's own fields.
  for (int i = 0; i < fields_->Count(); ++i)
    if (TField* f = fields_->Items(i)->Field()) list.push_back(f);
  return RunSearchDialog(dataSet_, list, Field, searchKind_, Owner());
}

void RegisterDbSearchClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The classes that TDBSearch refers to are registered before it, and TCollectionItem before
    // the TFieldItem that derives from it.
    RegisterGuiClasses();
    RegisterDataClasses();  // DataSet names a TDataSet
    TClassRegistrar<TDBSearch>("TDBSearch", "TComponent")
        .Component("DataSet", &TDBSearch::DataSet, &TDBSearch::SetDataSet, "TDataSet")
        .Enum("SearchKind", &TDBSearch::SearchKind, &TDBSearch::SetSearchKind,
              {"skNormal", "skExtended", "skContext"}, std::optional{skNormal}, "TSearchKind")
        .Object("Fields", &TDBSearch::Fields, "TFields");
    TClassRegistrar<TCollectionItem>("TCollectionItem", "");
    TClassRegistrar<TFieldItem>("TFieldItem", "TCollectionItem")
        .Prop("FieldName", &TFieldItem::FieldName, &TFieldItem::SetFieldName, "");
  });
}

// Returned by reference so that callers can put their own handler in place. An empty function
// silences the message, since FinishWith tests it before calling.
std::function<void(const std::string&)>& SearchMessageProc() {
  static std::function<void(const std::string&)> proc = [](const std::string& Text) {
    MessageBox(0, Text, "Hledat", MB_OK | MB_ICONERROR);
  };
  return proc;
}

bool RunSearchDialog(TDataSet* DataSet, const std::vector<TField*>& FieldList, TField* StartField,
                     TSearchKind Kind, TComponent* Owner) {
  if (!DataSet) return false;
  TSearchForm2 dialog(Owner, StartField, FieldList, DataSet);
  if (!dialog.HasFields()) return false;
  // The form's handlers are already wired, so checking a box runs its click and loads the list
  // before the dialog is shown. The extended box comes first because FilterValueList does nothing
  // while it is off.
  if (Kind == skExtended || Kind == skContext) dialog.ckExtendedSearch->SetChecked(true);
  if (Kind == skContext) dialog.ckContext->SetChecked(true);
  return dialog.ShowModal() == mrOk;
}

// With key value 7 and an open lookup dataset that maps 7 to "Praha", Text becomes "Praha"; with
// that dataset closed it becomes "7". Without a dataset or key field it stays empty.
void LookupDisplayText(TField* Sender, std::string& Text, bool) {
  Text.clear();
  TDataSet* ds = Sender->DataSet();
  if (!ds) return;
  TField* key = ds->FindField(Sender->KeyFields());
  if (!key) return;
  Variant value = key->Value();
  TDataSet* lookup = Sender->LookupDataSet();
  if (lookup && lookup->Active())
    value = lookup->Lookup(Sender->LookupKeyFields(), value, Sender->LookupResultField());
  Text = VarToStr(value);
}

// GetKeyState is negative while a key is down. The bits add up, so Shift with Ctrl gives 5, and a
// test for exactly 4 means Ctrl alone.
int ReadShiftKeys() {
  int keys = 0;
  if (GetKeyState(VK_SHIFT) < 0) keys |= 1;
  if (GetKeyState(VK_MENU) < 0) keys |= 2;
  if (GetKeyState(VK_CONTROL) < 0) keys |= 4;
  return keys;
}

// --- TSearchForm2 ------------------------------------------------------------

namespace {

// The hour-glass over every window while the dialog walks or searches the
// dataset, and the cursor before it afterwards, however the work ends.
class SearchHourGlass {
 public:
  // The old cursor is read in the initialiser, before the body replaces it.
  SearchHourGlass() : saved_(GetScreenCursor()) { SetScreenCursor(crHourGlass); }
  ~SearchHourGlass() { SetScreenCursor(saved_); }

 private:
  int saved_;
};

// The text a field gives for editing: its get-text handler with display
// text off, else its own text.
std::string SearchEditText(TField* Field) {
  std::string text;
  if (Field->OnGetText)
    Field->OnGetText(Field, text, false);
  else
    text = Field->AsString();
  return text;
}

bool IsLookupHandler(const TFieldGetTextEvent& Handler) {
  // target gives null unless the handler holds a plain function pointer of exactly this type, so a
  // lambda that merely calls LookupDisplayText is not recognised.
  auto* target = Handler.target<void (*)(TField*, std::string&, bool)>();
  return target && *target == &LookupDisplayText;
}

}  // namespace

// The order matters: cbFieldsChange at the end may check a box and so run its click handler, which
// needs the controls, the handlers, the opening bookmark and the field list in place.
TSearchForm2::TSearchForm2(TComponent* AOwner, TField* StartField,
                           const std::vector<TField*>& FieldList, TDataSet* DataSet)
    : TDialogForm(AOwner), dataSet_(DataSet) {
  SetName("SearchForm2");
  SetCaption("Hledat");
  SetPosition(poOwnerFormCenter);
  SetFormStyle(fsStayOnTop);
  SetClientWidth(435);
  SetClientHeight(297);
  // Lets the form's OnKeyDown see the arrow and page keys before the focused edit does;
  // HandleChildKey depends on it.
  SetKeyPreview(true);

  // The skinned form fills the dialog, draws its title bar and frame in
  // the look and passes the look on to the skinned controls on it.
  scForm1 = CreateDialogSkinForm(this);
  TWinControl* host = DialogSkinHost(scForm1);

  patop = Make<TPanel>(0, 0, 435, 58, host);
  patop->SetAlign(alTop);
  patop->SetBevelOuter(bvNone);
  patop->SetParentColor(true);
  laFields = Make<TLabel>(8, 8, 90, 16, patop);
  laFields->SetCaption("Prohledávat");
  laFields->SetTransparent(true);
  cbFields = Make<TscComboBox>(104, 5, 322, 21, patop);
  cbFields->SetStyle(csDropDownList);
  laTemplate = Make<TLabel>(8, 35, 90, 16, patop);
  laTemplate->SetCaption("Co hledat");
  laTemplate->SetTransparent(true);
  edtemplate = Make<TscMaskEdit>(104, 32, 322, 21, patop);

  pabottom = Make<TPanel>(0, 255, 435, 42, host);
  pabottom->SetAlign(alBottom);
  pabottom->SetBevelOuter(bvNone);
  pabottom->SetParentColor(true);
  ckExtendedSearch = Make<TscCheckBox>(8, 4, 150, 17, pabottom);
  ckExtendedSearch->SetCaption("zobrazit výběr");
  ckContext = Make<TscCheckBox>(8, 22, 150, 17, pabottom);
  ckContext->SetCaption("hledat i části");
  // Substring search works on the value list only, so this box stays hidden until
  // ckExtendedSearchClick shows it.
  ckContext->SetVisible(false);
  btok = Make<TscButton>(266, 8, 76, 25, pabottom);
  btok->SetCaption("převzít");
  btok->SetModalResult(mrOk);
  btok->SetDefault(true);
  btcancel = Make<TscButton>(350, 8, 76, 25, pabottom);
  btcancel->SetCaption("storno");
  btcancel->SetModalResult(mrCancel);
  btcancel->SetCancel(true);

  pamiddle = Make<TPanel>(0, 58, 435, 197, host);
  pamiddle->SetAlign(alClient);
  pamiddle->SetBevelOuter(bvNone);
  pamiddle->SetBorderWidth(4);
  pamiddle->SetParentColor(true);
  lbfindvalues = Make<TscListBox>(0, 0, 427, 189, pamiddle);
  lbfindvalues->SetAlign(alClient);

  // The dialog's own theme manager covers every skinned control on it: the
  // owner's look reaches the controls on the panels too, not only the
  // frame.
  const std::pair<TComponent*, const char*> named[] = {{patop, "patop"},
                                                       {laFields, "laFields"},
                                                       {cbFields, "cbFields"},
                                                       {laTemplate, "laTemplate"},
                                                       {edtemplate, "edtemplate"},
                                                       {pabottom, "pabottom"},
                                                       {ckExtendedSearch, "ckExtendedSearch"},
                                                       {ckContext, "ckContext"},
                                                       {btok, "btok"},
                                                       {btcancel, "btcancel"},
                                                       {pamiddle, "pamiddle"},
                                                       {lbfindvalues, "lbfindvalues"}};
  // The theme manager's list below holds names, not pointers, so the controls must carry exactly
  // these names.
  for (const auto& [component, name] : named) component->SetName(name);
  scThemeManager1 = new TscThemeManager(this);
  scThemeManager1->SetName("scThemeManager1");
  for (const char* name : {"cbFields", "edtemplate", "ckExtendedSearch", "ckContext", "btok",
                           "btcancel", "lbfindvalues"})
    scThemeManager1->CompList()->Add(name);

  // The owner's form's font; the values in a fixed-pitch font, one text
  // height plus 2 per item.
  for (TComponent* c = AOwner; c; c = c->Owner())
    if (auto* form = dynamic_cast<TForm*>(c)) {
      SetFont(form->GetFont());
      break;
    }
  lbfindvalues->Font()->SetName("Courier New");
  // Measured after the font is set, since the height depends on it. The sample has an accent above
  // and a descender below, and ApplyLayout sizes the list from the result.
  lbfindvalues->SetItemHeight(lbfindvalues->Canvas()->TextHeight("Ág") + 2);

  cbFields->OnChange = [this](TObject*) { cbFieldsChange(); };
  cbFields->OnKeyPress = [this](TObject*, char& Key) {
    // Enter in the combo moves on to the edit.
    if (Key == 13 && Visible()) edtemplate->SetFocus();
  };
  ckExtendedSearch->OnClick = [this](TObject*) { ckExtendedSearchClick(); };
  ckContext->OnClick = [this](TObject*) { ckContextClick(); };
  edtemplate->OnChange = [this](TObject*) {
    if (!quiet_) edTemplateChange();
  };
  edtemplate->OnKeyPress = [this](TObject*, char& Key) { edTemplateKeyPress(Key); };
  // A click is the user's own choice, so it may overwrite the edit, unlike ChooseListEntry.
  lbfindvalues->OnClick = [this](TObject*) { FollowEntry(lbfindvalues->ItemIndex(), true); };
  lbfindvalues->OnDblClick = [this](TObject*) { btok->Click(); };
  OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState) { HandleChildKey(Key); };
  OnShow = [this](TObject*) {
    TakeOwnersLook();
    ApplyLayout();
    BringToFront();
    // Focus is set here because a window that is not yet shown cannot take it.
    if (edtemplate->CanFocus()) edtemplate->SetFocus();
  };
  OnCloseQuery = [this](TObject*, bool& CanClose) { CanClose = FinishWith(ModalResult()); };

  // Taken before cbFieldsChange below can walk the dataset, so that it marks the record the user
  // started from.
  opening_ = dataSet_ ? dataSet_->GetBookmark() : TBookmark();
  if (!FieldList.empty()) {
    offered_ = FieldList;
  } else if (dataSet_) {
    for (int i = 0; i < dataSet_->FieldCount(); ++i) {
      TField* f = dataSet_->Fields()->Fields(i);
      if (f->IsBlob() || f->DataType() == ftBytes || f->DataType() == ftVarBytes || !f->Visible() ||
          f->DataType() == ftDataSet)
        continue;
      offered_.push_back(f);
    }
  }
  if (offered_.empty()) return;
  // A StartField that is null or not among the offered fields leaves the first one chosen.
  int chosen = 0;
  for (size_t i = 0; i < offered_.size(); ++i) {
    // Combo row i stands for offered_[i]; cbFieldsChange relies on the two having the same order.
    cbFields->Items()->Add(offered_[i]->DisplayLabel());
    if (offered_[i] == StartField) chosen = static_cast<int>(i);
  }
  cbFields->SetItemIndex(chosen);
  cbFields->SetDropDownCount(static_cast<int>(offered_.size()));
  cbFieldsChange();
}

TSearchForm2::~TSearchForm2() { dataSet_->FreeBookmark(opening_); }

// Tells whether typed text can be handed to Locate. A custom get-text handler may show something
// other than the stored value, so such a field is refused; LookupDisplayText is accepted because
// LocateTyped goes through the lookup dataset itself.
bool TSearchForm2::Locatable(TField* Field) const {
  if (Field->FieldKind() != fkData && Field->FieldKind() != fkLookup) return false;
  return !Field->OnGetText || IsLookupHandler(Field->OnGetText);
}

void TSearchForm2::SetTemplateQuietly(const std::string& Text) {
  // A counter rather than a flag, so nested calls keep the edit's change handler off until the
  // outermost one ends.
  ++quiet_;
  edtemplate->SetText(Text);
  --quiet_;
}

void TSearchForm2::cbFieldsChange() {
  const int index = cbFields->ItemIndex();
  if (index < 0 || index >= static_cast<int>(offered_.size())) return;
  field_ = offered_[index];
  if (!Locatable(field_)) {
    // A field that Locate cannot search is found through the list only, so the box is forced on
    // and locked.
    ckExtendedSearch->SetEnabled(false);
    if (!ckExtendedSearch->Checked()) {
      ckExtendedSearch->SetChecked(true);  // its click runs this change again
      // The nested run has already loaded the list; going on would read the whole dataset a second
      // time.
      return;
    }
  } else {
    ckExtendedSearch->SetEnabled(true);
  }
  edtemplate->SetEditMask(field_->EditMask());
  if (ckExtendedSearch->Checked()) {
    {
      SearchHourGlass wait;
      // Keeps grids from following each step of the walk. Each disable needs its enable, hence the
      // catch that enables and rethrows.
      dataSet_->DisableControls();
      try {
        bookmarks_.clear();
        texts_.clear();
        dataSet_->First();
        while (!dataSet_->Eof()) {
          // Both vectors grow together, so bookmarks_[i] and texts_[i] describe the same record.
          bookmarks_.push_back(dataSet_->Bookmark());
          texts_.push_back(SearchEditText(field_));
          dataSet_->Next();
        }
        // Back to the first record, which matches list entry 0 selected below.
        dataSet_->First();
      } catch (...) {
        dataSet_->EnableControls();
        throw;
      }
      dataSet_->EnableControls();
    }
    shown_.clear();
    lbfindvalues->Items()->Clear();
    for (size_t i = 0; i < texts_.size(); ++i) {
      lbfindvalues->Items()->Add(texts_[i]);
      shown_.push_back(static_cast<int>(i));
    }
    // In context mode any text would be a filter, so the edit starts empty. Otherwise it takes the
    // first value, equal to the selected entry, which lets OK be the default button.
    SetTemplateQuietly(ckContext->Checked() || texts_.empty() ? std::string() : texts_.front());
    lbfindvalues->SetItemIndex(texts_.empty() ? -1 : 0);
  } else {
    SetTemplateQuietly("");
  }
  // While the drop-down is open the focus stays there, so the user can go on browsing the fields.
  if (Visible() && !cbFields->DroppedDown() && edtemplate->CanFocus()) edtemplate->SetFocus();
  UpdateOkDefault();
}

void TSearchForm2::edTemplateKeyPress(char& Key) {
  if (ckExtendedSearch->Checked() && lbfindvalues->Items()->Count() == 0) return;
  // Control characters such as Backspace (8) and Enter (13) pass unchecked. The unsigned cast
  // keeps bytes above 127, negative in a signed char, from being taken for them.
  if (static_cast<unsigned char>(Key) < 32 || !field_) return;
  TField* judge = field_;
  // Text typed for a lookup field is compared with the result field, so that field judges the
  // character, not the key.
  if (field_->FieldKind() == fkLookup && field_->LookupDataSet())
    if (TField* result = field_->LookupDataSet()->FindField(field_->LookupResultField()))
      judge = result;
  if (!judge->IsValidChar(Key)) {
    MessageBeep(0);
    // A zero key drops the character before the edit inserts it.
    Key = 0;
  }
}

void TSearchForm2::edTemplateChange() {
  if (!ckExtendedSearch->Checked()) {
    UpdateOkDefault();
    return;
  }
  if (ckContext->Checked()) {
    FilterValueList(edtemplate->GetText());
  } else {
    int position = 0;
    // When no entry qualifies, the earlier selection stays; the text then differs from it and OK
    // stops being the default.
    if (FindListPrefix(edtemplate->GetText(), position)) ChooseListEntry(position);
  }
  UpdateOkDefault();
}

// A binary search, so the entries must ascend in AnsiCompareText order. With Adam, Dana, Eva, Petr
// and "e", it tries 1 (too small), then 2, and gives 2. "f" gives 3, the next entry, though it
// does not begin with f; "z" gives false and Position 0.
bool TSearchForm2::FindListPrefix(const std::string& Text, int& Position) const {
  Position = 0;
  if (Text.empty()) return false;
  TStrings* items = lbfindvalues->Items();
  int low = 0, high = items->Count() - 1;
  bool found = false;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const std::string entry = items->Strings(mid).substr(0, Text.size());
    if (AnsiCompareText(entry, Text) >= 0) {
      found = true;
      Position = mid;
      // A hit is kept and the search goes on to the left, so the first of several equal entries
      // wins.
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  return found;
}

void TSearchForm2::FilterValueList(const std::string& Text) {
  if (!ckExtendedSearch->Checked()) return;
  const bool filter = ckContext->Checked() && !Text.empty();
  const std::string wanted = AnsiUpperCase(Text);
  shown_.clear();
  lbfindvalues->Items()->BeginUpdate();
  lbfindvalues->Items()->Clear();
  // With texts Brno, Praha, Opava and "a" typed, shown_ becomes 1, 2: list row 0 then leads to
  // record 1.
  for (size_t i = 0; i < texts_.size(); ++i) {
    if (filter && AnsiUpperCase(texts_[i]).find(wanted) == std::string::npos) continue;
    lbfindvalues->Items()->Add(texts_[i]);
    shown_.push_back(static_cast<int>(i));
  }
  lbfindvalues->Items()->EndUpdate();
  if (!ckContext->Checked() && !shown_.empty()) SetTemplateQuietly(texts_[shown_.front()]);
  // No value holds the text: the grids go back to the record they showed
  // before the search, not stay on the last entry the shorter text found.
  if (shown_.empty() && !opening_.empty()) dataSet_->GotoBookmark(opening_);
  // Index -1 clears the selection, which makes FinishWith refuse OK.
  ChooseListEntry(shown_.empty() ? -1 : 0);
  UpdateOkDefault();
}

void TSearchForm2::ChooseListEntry(int Index) {
  lbfindvalues->SetItemIndex(Index);
  FollowEntry(Index, false);
}

// The dataset moves to the chosen entry's record so that the grids showing
// it follow the list; a focused entry (the user's choice) also fills the
// edit outside context mode.
void TSearchForm2::FollowEntry(int Index, bool Focused) {
  if (Index >= 0 && Index < static_cast<int>(shown_.size())) {
    const TBookmarkStr& mark = bookmarks_[shown_[Index]];
    // Comparing first spares the dataset a move to the record it is already on.
    if (dataSet_->Bookmark() != mark) dataSet_->SetBookmark(mark);
    // The user's choice fills the edit (outside context mode) and selects
    // its text; a choice made while typing leaves the typing where it is.
    if (Focused) {
      if (!ckContext->Checked()) SetTemplateQuietly(texts_[shown_[Index]]);
      edtemplate->SelectAll();
    }
  }
  UpdateOkDefault();
}

// Enter presses OK only while it is the default button. With the list shown, the edit must equal
// the selected entry exactly: "Pra" or "praha" against "Praha" switches it off. In context mode
// any selected entry is enough.
void TSearchForm2::UpdateOkDefault() {
  bool isDefault = true;
  if (ckExtendedSearch->Checked()) {
    const int index = lbfindvalues->ItemIndex();
    isDefault =
        index >= 0 && index < lbfindvalues->Items()->Count() &&
        (ckContext->Checked() || edtemplate->GetText() == lbfindvalues->Items()->Strings(index));
  }
  btok->SetDefault(isDefault);
}

void TSearchForm2::ckExtendedSearchClick() {
  ckContext->SetVisible(ckExtendedSearch->Checked());
  ApplyLayout();
  cbFieldsChange();
}

void TSearchForm2::ckContextClick() {
  // In a visible dialog the typed text is kept and becomes the filter. When the box is checked
  // before showing, the edit is emptied, so the whole list appears.
  if (Visible() && edtemplate->CanFocus())
    edtemplate->SetFocus();
  else
    SetTemplateQuietly("");
  FilterValueList(edtemplate->GetText());
  edtemplate->SelectAll();
  UpdateOkDefault();
}

// The owner's theme manager, when it has one, gives the look to the
// dialog's own manager (which passes it to the skinned controls) and to the
// frame; else the dialog keeps its own DeepBlue.
void TSearchForm2::TakeOwnersLook() {
  TscUIStyle style = DeepBlue;
  TscFileTheme* theme = nullptr;
  if (Owner())
    if (auto* manager = dynamic_cast<TscThemeManager*>(Owner()->FindComponent("scthememanager1"))) {
      style = manager->UIStyle();
      theme = manager->FileTheme();
    }
  scThemeManager1->SetFileTheme(theme);
  scThemeManager1->SetUIStyle(style);
  // The title in the look's caption colour (black on MacOS's light bar).
  TFont title = scForm1->TitleBar()->Font();
  title.SetColor(DialogCaptionColor(style, theme));
  DressDialogSkinForm(scForm1, Caption(), style, theme, title);
}

void TSearchForm2::ApplyLayout() {
  if (ckExtendedSearch->Checked()) {
    pamiddle->SetVisible(true);
    // Room for ten rows: with an item height of 15, panels of 58 and 42 and a border of 4, the
    // height is 150 + 58 + 42 + 4 + 45 = 299. Without the list it is 58 + 42 + 35 = 135.
    SetClientHeight(10 * lbfindvalues->ItemHeight() + patop->Height() + pabottom->Height() +
                    pamiddle->BorderWidth() + 45);
  } else {
    SetClientHeight(patop->Height() + pabottom->Height() + 35);
    pamiddle->SetVisible(false);
  }
}

void TSearchForm2::HandleChildKey(std::uint16_t& Key) {
  if (keyToList_) return;
  // Moves the list while the focus stays in the edit. The field combo is left out because it needs
  // these keys itself.
  if (ckExtendedSearch->Checked() && ActiveControl() != cbFields &&
      (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN)) {
    std::uint16_t sent = Key;
    // Ctrl alone with Page Down goes to the end of the list, with Page Up to its start.
    if (ReadShiftKeys() == 4 && Key == VK_NEXT) sent = VK_END;
    if (ReadShiftKeys() == 4 && Key == VK_PRIOR) sent = VK_HOME;
    // (The list's window procedure handles what its key handling throws.)
    keyToList_ = true;
    // SendMessage returns after the list has handled the key, so ItemIndex below is already the
    // new one.
    SendMessage(lbfindvalues->Handle(), WM_KEYDOWN, sent, 0);
    keyToList_ = false;
    if (Application) Application->ProcessMessages();
    const int index = lbfindvalues->ItemIndex();
    // In context mode the edit holds the filter and must not be overwritten.
    if (!ckContext->Checked() && index >= 0 && index < static_cast<int>(shown_.size()))
      SetTemplateQuietly(texts_[shown_[index]]);
    FollowEntry(index, false);
    edtemplate->SelectAll();
    // Cleared so that the edit does not act on the same key.
    Key = 0;
  }
  UpdateOkDefault();
}

bool TSearchForm2::LocateTyped() {
  // Such a field has nothing to locate by, so the typed text does not hold up the closing.
  if (!field_ || !Locatable(field_)) return true;
  SearchHourGlass wait;
  const std::string typed = edtemplate->GetText();
  TDataSet* lookup = field_->LookupDataSet();
  if (field_->FieldKind() == fkLookup && lookup && lookup->FindField(field_->LookupKeyFields())) {
    // Two steps for a lookup field: "Praha" is found in the lookup dataset, its key, say 7, is
    // read there, and the main dataset is located by that key. Partial matches are not asked for,
    // so the whole value must be typed.
    if (!lookup->Locate(field_->LookupResultField(), Variant(typed), {loCaseInsensitive}))
      return false;
    const Variant key = lookup->FieldByName(field_->LookupKeyFields())->Value();
    return dataSet_->Locate(field_->KeyFields(), key, {});
  }
  return dataSet_->Locate(field_->FieldName(), Variant(typed), {loCaseInsensitive});
}

// With the list shown a selected entry is enough, since the dataset already follows it; otherwise
// LocateTyped does the move now. Results other than OK skip the check, so Cancel can always close.
bool TSearchForm2::FinishWith(TModalResult Result) {
  // OK takes a record only when one was found: with no value of the list
  // chosen (a text no value holds), as with a typed value no record has,
  // nothing is taken and the dialog stays.
  const bool found = Result != mrOk ||
                     (ckExtendedSearch->Checked() ? lbfindvalues->ItemIndex() >= 0 : LocateTyped());
  if (!found) {
    MessageBeep(48);
    if (SearchMessageProc()) SearchMessageProc()("Record not found");
    return false;
  }
  // Browsing may have moved the dataset, so closing without OK goes back to the opening record.
  if (Result != mrOk && !opening_.empty()) {
    dataSet_->GotoBookmark(opening_);
  }
  return true;
}
