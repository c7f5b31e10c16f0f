/*
 * Applies one fixed look to forms and picture buttons made in code. PutProgramSkin mounts a
 * skinned form and sizes the real form around it, while PutPictureButtonFaces paints a button's
 * four state pictures from the look's own bitmaps.
 */
#include "app/program_skin.h"

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "ui/skin/look_values.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_button.h"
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
  // The title area is added to the height asked for: 430 with a title area of 30 would give a
  // client height of 460, so the caller's layout keeps its full 430.
  Form->SetClientHeight(ClientHeight + top);
  return {skin, top};
}

void PutPictureButtonFaces(TscImageButton* Button, const std::string& Glyph, int Width,
                           int Height) {
  // The look's button pieces: normal, under the mouse, pressed.
  constexpr int kButtonItem = 1, kSkinButton = 15;
  // One entry per button state. The disabled face, index 3, reuses the normal piece and differs
  // only in its grey text.
  const int pieces[4] = {1, 2, 3, 1};
  for (int i = 0; i < 4; ++i) {
    TBitmap piece;
    LookBitmapPart(nullptr, MacOS, kButtonItem, kSkinButton, &piece, pieces[i], 3);
    TBitmap face(Width, Height, pf24bit);
    TCanvas& c = face.GetCanvas();
    c.GetBrush().SetStyle(bsSolid);
    // The rounded corners show the parent's colour.
    c.GetBrush().SetColor(Button->Parent() ? Button->Parent()->Color() : clBtnFace);
    c.FillRect(Rect(0, 0, Width, Height));
    // Without a piece the face stays a plain rectangle in the parent's colour, with the text still
    // drawn on it.
    if (!piece.Empty()) DrawNineSliceBitmap(piece, c, Rect(0, 0, Width, Height), true);
    c.GetFont().SetName("Tahoma");
    c.GetFont().SetHeight(-13);
    c.GetFont().SetStyle(fsBold);
    c.GetFont().SetColor(i == 3 ? static_cast<TColor>(0x808080) : clBlack);
    c.GetBrush().SetStyle(bsClear);
    // The pressed face moves its text one pixel down: for a height of 25 the rectangle runs from 1
    // to 26 instead of 0 to 25.
    TRect text = Rect(0, i == 2 ? 1 : 0, Width, Height + (i == 2 ? 1 : 0));
    c.DrawText(Glyph, text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    Button->SetPicture(i, face);
  }
}
