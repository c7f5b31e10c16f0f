#pragma once
// Form descriptions: text that builds a component tree. A description holds
// one component with its properties and the components inside it:
//
//   // a comment to the end of the line
//   MainForm : TForm1 {
//     Caption = "Ceník"                     // text, "" stands for one "
//     Width = 400                           // integer
//     Color = $00102030                     // hexadecimal (or a name: clRed)
//     Ratio = 0.5                           // number with a "." decimal point
//     Visible = False                       // identifier: Boolean, enumeration value
//     Anchors = [akLeft, akTop]             // set
//     Font.Name = "Tahoma"                  // a property of a property
//     Lines = ("first line", "second")      // string list
//     Columns = ({ FieldName = "pc" }       // collection: one item per
//                { Width = 40 })            //   "{ properties }"
//     ParamData = <0A1B2C>                  // binary data in hexadecimal
//     DataSource = DataSource1              // reference to a component of the form
//     TopPanel : TPanel {                   // a component inside
//       Align = alTop
//     }
//   }
//
// Every component is owned by the root; a control inside a windowed control
// gets it as its parent, a menu item inside a menu or an item becomes one of
// its items. A component the root already owns under the name
// (one made in code) is reused. Properties are set by their published names;
// when everything is read, references are resolved and Loaded runs once on
// each component, the inner ones before the ones around them, the root
// last. Texts are cp1250 like all text inside the system; files are UTF-8.

#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/classes.h"

// Reads a description into `Root`, whose class must be the described class
// or derive from it. Errors raise EReadError with the line number.
void ReadFormDescription(TComponent* Root, const std::string& Text);
// Creates the described root component by its class name, owned by
// `AOwner`, and reads the description into it.
TComponent* CreateFromFormDescription(const std::string& Text, TComponent* AOwner);
// Reads a description file (UTF-8; a system path) into `Root`.
void ReadFormDescriptionFile(TComponent* Root, const std::string& FileName);

// Components read inside one that is neither a windowed control nor a menu
// (the items of a container) are offered to the handlers registered here,
// in order: Adopt takes the child into the container and answers true when
// it did (an error it raises is reported with the line); Release gives an
// adopted child back without freeing it, when reading fails and the reader
// frees what it made.
struct TFormChildHandler {
  std::function<bool(TComponent* Container, TComponent* Child)> Adopt;
  std::function<void(TComponent* Container, TComponent* Child)> Release;
};
void RegisterFormChildHandler(TFormChildHandler Handler);

// Descriptions registered by class name: forms read theirs when they are
// made (TForm::AfterConstruction).
void RegisterFormDescription(const std::string& ClassName, std::string Text);
const std::string* FindFormDescription(std::string_view ClassName);
