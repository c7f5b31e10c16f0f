/*
 * A captionless-by-default dialog with a text and a bar, both repainted synchronously while the
 * caller keeps working.
 */
#include "platform/report/progress_form.h"

TRpProgressForm::TRpProgressForm(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsDialog);
  SetBorderIcons({});
  SetPosition(poScreenCenter);
  SetClientWidth(265);
  SetClientHeight(84);
  text_ = new TRpStaticText(this);
  text_->SetParent(this);
  text_->SetBounds(16, 14, 233, 17);
  bar_ = new TRpProgressBar(this);
  bar_->SetParent(this);
  bar_->SetBounds(16, 44, 233, 18);
  bar_->SetStep(1);
}

void TRpProgressForm::Progress(const std::string& Text, int Position) {
  text_->SetCaption(Text);
  text_->Invalidate();
  bar_->SetPosition(Position);
  ShowNow();
}

void TRpProgressForm::ShowNow() {
  // Before the window is shown, new values are only stored.
  if (!Visible()) return;
  // Paints what is pending, then pushes it out to the window system.
  Update();
  FlushWindows();
}
