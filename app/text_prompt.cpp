#include "app/text_prompt.h"

#include "platform/gui/button.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/dialog_form.h"
#include "platform/gui/label.h"

namespace {

class TTextPrompt : public TDialogForm {
 public:
  TTextPrompt(const std::string& prompt, const std::string& value, const std::string& okCaption)
      : TDialogForm(nullptr) {
    SetCaption("Tervan05 - mixolvar");
    SetClientWidth(330);
    SetClientHeight(96);
    Make<TLabel>(10, 10, 310, 16)->SetCaption(prompt);
    edit = Make<TEdit>(10, 30, 310, 21);
    edit->SetName("edit");
    edit->SetText(value);
    auto* ok = Make<TButton>(160, 62, 76, 25);
    ok->SetCaption(okCaption);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = Make<TButton>(244, 62, 76, 25);
    cancel->SetCaption("storno");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    SetActiveControl(edit);
  }
  TEdit* edit;
};

}  // namespace

bool PromptForText(const std::string& Prompt, std::string& Value, const std::string& OkCaption) {
  TTextPrompt dialog(Prompt, Value, OkCaption);
  if (dialog.ShowModal() != mrOk) return false;
  Value = dialog.edit->GetText();
  return true;
}
