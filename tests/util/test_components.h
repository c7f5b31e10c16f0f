#pragma once
// Components with published properties of every kind that form storage
// handles, and the forms the tests put them on.

#include <memory>
#include <string>

#include "platform/gui/form.h"
#include "platform/gui/form_reader.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/string_list.h"

enum TTestKind { tkAlpha, tkBeta, tkGamma };
enum TTestStyle { tsBold, tsItalic, tsWide };
using TTestStyles = TSet<TTestStyle>;

class TTestItem : public TCollectionItem {
 public:
  explicit TTestItem(TCollection* Collection) : TCollectionItem(Collection) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value) { caption_ = Value; }
  int Width() const { return width_; }
  void SetWidth(int Value) { width_ = Value; }

 private:
  std::string caption_;
  int width_ = 0;
};

// One control with a property of each kind.
class TTestBox : public TWinControl {
 public:
  explicit TTestBox(TComponent* AOwner);
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int Value) { itemIndex_ = Value; }
  int Position() const { return position_; }
  void SetPosition(int Value) { position_ = Value; }
  bool Checked() const { return checked_; }
  void SetChecked(bool Value) { checked_ = Value; }
  double Zoom() const { return zoom_; }
  void SetZoom(double Value) { zoom_ = Value; }
  float Ratio() const { return ratio_; }
  void SetRatio(float Value) { ratio_ = Value; }
  long long Big() const { return big_; }
  void SetBig(long long Value) { big_ = Value; }
  TTestKind Kind() const { return kind_; }
  void SetKind(TTestKind Value) { kind_ = Value; }
  TTestStyles Styles() const { return styles_; }
  void SetStyles(TTestStyles Value) { styles_ = Value; }
  TStrings* Lines() const { return lines_.get(); }
  TCollection* Items() const { return items_.get(); }
  TComponent* Link() const { return link_; }
  void SetLink(TComponent* Value);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  int itemIndex_ = -1;
  int position_ = 0;
  bool checked_ = false;
  double zoom_ = 100;
  float ratio_ = 1;
  long long big_ = 0;
  TTestKind kind_ = tkAlpha;
  TTestStyles styles_;
  std::unique_ptr<TStringList> lines_ = std::make_unique<TStringList>();
  std::unique_ptr<TCollection> items_;
  TComponent* link_ = nullptr;
};

// A folder dialog's remembered folders: a component that is no control.
class TTestDirDlg : public TComponent {
 public:
  using TComponent::TComponent;
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& Value) { initialDir_ = Value; }
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& Value) { path_ = Value; }

 private:
  std::string initialDir_, path_;
};

// The forms of the tests, named like the program's.
class TForm2 : public TForm {
 public:
  using TForm::TForm;
};
class TForm6 : public TForm {
 public:
  using TForm::TForm;
};
class Tdtext : public TForm {
 public:
  using TForm::TForm;
};
class TPlain : public TForm {
 public:
  using TForm::TForm;
};

void RegisterTestComponents();

// A new form of class F (no owner) read from the description.
template <class F>
F* LoadForm(const std::string& Description) {
  RegisterTestComponents();
  auto* form = new F(nullptr);
  try {
    ReadFormDescription(form, Description);
  } catch (...) {
    delete form;
    throw;
  }
  return form;
}

// A description text: "\"" quoted with doubled quotes.
std::string Quoted(const std::string& Text);
