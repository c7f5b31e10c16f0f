// The one-line input dialog.
#include "platform/gui/input_query.h"

#include <algorithm>
#include <memory>

#include "platform/gui/application.h"
#include "platform/gui/button.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/dialog_form.h"
#include "platform/gui/label.h"

namespace {

class TInputQueryForm : public TDialogForm {
 public:
  TInputQueryForm(const std::string& caption, const std::string& prompt, const std::string& value)
      : TDialogForm(Application) {
    SetCaption(caption);
    // A one-pixel bitmap lends a canvas on which the prompt can be measured before the form has
    // its size.
    TBitmap scratch(1, 1);
    scratch.GetCanvas().SetFont(GetFont());
    // The margins add 12 pixels on each side and the clamp bounds the result: a prompt 300 wide
    // gives 324, one of 100 gives 260 and one of 900 gives 600.
    const int width = std::clamp(scratch.GetCanvas().TextWidth(prompt) + 24, 260, 600);
    SetClientWidth(width);
    SetClientHeight(100);
    auto* label = Make<TLabel>(12, 10, width - 24, 13);
    label->SetCaption(prompt);
    edit = Make<TEdit>(12, 30, width - 24, 21);
    edit->SetName("Value");
    edit->SetText(value);
    edit->SelectAll();
    label->SetFocusControl(edit);
    // Both buttons are placed from the right edge: at width 260, OK spans 92 to 167 and Cancel 173
    // to 248, which leaves the 12-pixel margin.
    auto* ok = Make<TButton>(width - 168, 64, 75, 25);
    ok->SetName("OK");
    ok->SetCaption("OK");
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = Make<TButton>(width - 87, 64, 75, 25);
    cancel->SetName("Cancel");
    cancel->SetCaption("Storno");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    SetActiveControl(edit);
  }
  TEdit* edit;
};

}  // namespace

bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  std::unique_ptr<TInputQueryForm> form(new TInputQueryForm(Caption, Prompt, Value));
  if (form->ShowModal() != mrOk) return false;
  // Read while `form` is still alive; it is destroyed on return.
  Value = form->edit->GetText();
  return true;
}
