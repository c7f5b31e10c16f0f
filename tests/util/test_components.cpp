/*
 * Describes the test components' published properties to the class registry and keeps a box's link
 * to another component from dangling. SetLink and Notification work as a pair: the setter asks the
 * linked component to report its removal, and the notification then clears the pointer.
 * Registration runs once per process, however many forms are loaded.
 */
#include "tests/util/test_components.h"

#include <mutex>

#include "util/util_classes.h"

TTestBox::TTestBox(TComponent* AOwner)
    : TWinControl(AOwner),
      items_(std::make_unique<TCollection>(CollectionItemClass<TTestItem>())) {}

void TTestBox::SetLink(TComponent* Value) {
  // The old link is let go before the new one is registered. In the other order, setting the same
  // component again would cancel its own registration.
  if (link_) link_->RemoveFreeNotification(this);
  link_ = Value;
  if (link_) link_->FreeNotification(this);
}

void TTestBox::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == link_) link_ = nullptr;
}

void RegisterTestComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterUtilClasses();
    TClassRegistrar<TTestBox> box("TTestBox", "TWinControl");
    box.Prop("Text", &TTestBox::GetText, &TTestBox::SetText, "")
        .Prop("ItemIndex", &TTestBox::ItemIndex, &TTestBox::SetItemIndex, -1)
        .Prop("Position", &TTestBox::Position, &TTestBox::SetPosition, 0)
        .Prop("Checked", &TTestBox::Checked, &TTestBox::SetChecked, false)
        .Prop("Zoom", &TTestBox::Zoom, &TTestBox::SetZoom, 100.0)
        .Prop("Ratio", &TTestBox::Ratio, &TTestBox::SetRatio, 1.0f)
        .Prop("Big", &TTestBox::Big, &TTestBox::SetBig, 0LL)
        .Enum("Kind", &TTestBox::Kind, &TTestBox::SetKind, {"tkAlpha", "tkBeta", "tkGamma"},
              std::optional{tkAlpha}, "TTestKind")
        .Set("Styles", &TTestBox::Styles, &TTestBox::SetStyles, {"tsBold", "tsItalic", "tsWide"},
             std::optional{TTestStyles{}}, "TTestStyles")
        .Object("Lines", &TTestBox::Lines, "TStrings")
        .Object("Items", &TTestBox::Items, "TCollection")
        .Component("Link", &TTestBox::Link, &TTestBox::SetLink, "TComponent");
    // A single-precision float.
    TPropertyInfo ratio = *box.Info().FindProperty("Ratio");
    // The description was copied out, so the new type name reaches the class only through
    // AddProperty. FindProperty's result is used unchecked, which relies on "Ratio" being
    // registered above.
    ratio.TypeName = "Single";
    box.Info().AddProperty(ratio);

    TClassRegistrar<TTestItem>("TTestItem", "TCollectionItem")
        .Prop("Caption", &TTestItem::Caption, &TTestItem::SetCaption, "")
        .Prop("Width", &TTestItem::Width, &TTestItem::SetWidth, 0);
    TClassRegistrar<TTestDirDlg>("TTestDirDlg", "TComponent")
        .Prop("InitialDir", &TTestDirDlg::InitialDir, &TTestDirDlg::SetInitialDir, "")
        .Prop("Path", &TTestDirDlg::Path, &TTestDirDlg::SetPath, "");
  });
}

std::string Quoted(const std::string& Text) {
  std::string out = "\"";
  // For example, a"b becomes "a""b" with the outer quotes added.
  for (char c : Text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}
