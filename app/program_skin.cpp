#include "app/program_skin.h"

#include "ui/skin/skin_form.h"

int ProgramUIStyle() { return MacOS; }

TProgramSkin PutProgramSkin(TForm* Form, bool Dialog, int ClientWidth, int ClientHeight) {
  auto* skin = new TscForm(Form);
  skin->SetName("scForm1");
  skin->SetUIStyleAutoUpdateSub(true);
  skin->SetUIStyle(MacOS);
  if (Dialog) {
    skin->TitleBar()->ClearButtons();
    skin->TitleBar()->AddButton(scClose);
  }
  const int top = skin->TitleAreaHeight();
  // The form's own smallest size, not the title bar's.
  Form->Constraints().MinWidth = 0;
  Form->Constraints().MinHeight = 0;
  Form->SetClientWidth(ClientWidth);
  Form->SetClientHeight(ClientHeight + top);
  return {skin, top};
}
