/*
 * Toolbar clicks and key presses both end in the same small page and zoom methods, which pass a
 * request to the one preview control and then rewrite the two texts from what the control reports
 * back. Create ties the window to a report and its printer object, and DoClose undoes that tie
 * before the window is freed. Page number and zoom are kept in the preview control alone, so the
 * window has no copy that could go stale.
 */
#include "platform/report/preview_form.h"

#include "platform/gui/application.h"
#include "platform/gui/custom_panel.h"
#include "platform/report/band_rep.h"
#include "platform/report/small_controls.h"
#include "platform/rtl/format.h"

namespace {
constexpr int kZoomStep = 10;
constexpr std::uint16_t kAddKey = 0x6B, kSubtractKey = 0x6D;  // on the number pad
constexpr std::uint16_t kPlusKey = 0xBB, kMinusKey = 0xBD;    // on the main keys
}  // namespace

TRpPreviewForm::TRpPreviewForm(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Náhled tisku");
  SetPosition(poScreenCenter);
  SetBounds(0, 0, 900, 700);
  SetKeyPreview(true);
  toolBar_ = new TPanel(this);
  toolBar_->SetParent(this);
  toolBar_->SetAlign(alTop);
  toolBar_->SetHeight(34);
  preview_ = new TRpPreview(this);
  preview_->SetParent(this);
  preview_->SetAlign(alClient);
  // Page changes made outside the toolbar, such as a new run of the report, reach the texts
  // through this event.
  preview_->OnPageAvailable = [this](TObject*) { UpdateTexts(); };

  AddButton("<<", "první", 32, [this](TObject*) { FirstPage(); });
  AddButton("<", "předešlá", 32, [this](TObject*) { PriorPage(); });
  AddButton(">", "další", 32, [this](TObject*) { NextPage(); });
  AddButton(">>", "poslední", 32, [this](TObject*) { LastPage(); });
  pageText_ = new TRpStaticText(this);
  pageText_->SetParent(toolBar_);
  pageText_->SetBounds(nextButtonLeft_ + 4, 8, 110, 18);
  // Steps past the text as AddButton does past a button: four buttons of 32 + 4 bring 6 to 150,
  // the text fills 154 to 264, and the next button starts at 270.
  nextButtonLeft_ += 120;
  AddButton("-", "zmenšit", 28, [this](TObject*) { ZoomOut(); });
  AddButton("+", "zvětšit", 28, [this](TObject*) { ZoomIn(); });
  zoomText_ = new TRpStaticText(this);
  zoomText_->SetParent(toolBar_);
  zoomText_->SetBounds(nextButtonLeft_ + 4, 8, 56, 18);
  nextButtonLeft_ += 66;
  AddButton("Tisk", "tisk sestavy", 70, [this](TObject*) { PrintReport(); });
  AddButton("Zavřít", "zavřít náhled", 70, [this](TObject*) { Close(); });
  // Needs both text controls, so it must come after they are made.
  UpdateTexts();
}

TRpPreviewForm* TRpPreviewForm::Create(TBandRep* Report) {
  auto* form = ::CreateForm<TRpPreviewForm>(Report);
  form->report_ = Report;
  if (!Report->ReportTitle().empty()) form->SetCaption("Náhled tisku - " + Report->ReportTitle());
  // Zoom goes first, so that the event raised by attaching the printer object writes the report's
  // zoom into the text as well; nothing else here refreshes the texts.
  form->preview_->SetZoom(Report->Zoom());
  form->preview_->SetPrinter(Report->Printer());
  return form;
}

TControl* TRpPreviewForm::AddButton(const std::string& Caption, const std::string& Hint, int Width,
                                    TNotifyEvent OnClick) {
  auto* button = new TRpButton(this);
  button->SetParent(toolBar_);
  button->SetCaption(Caption);
  button->SetHint(Hint);
  button->SetShowHint(true);
  button->SetBounds(nextButtonLeft_, 5, Width, 24);
  button->OnClick = std::move(OnClick);
  nextButtonLeft_ += Width + 4;
  return button;
}

std::string TRpPreviewForm::PageText() const { return pageText_->Caption(); }

// Reads the values back instead of taking the requested ones: ZoomIn at 300 asks for 310, the
// control stays at 300, and 300 is shown.
void TRpPreviewForm::UpdateTexts() {
  pageText_->SetCaption(Format("Strana %d z %d", preview_->PageNumber(), preview_->PageCount()));
  zoomText_->SetCaption(Format("%d %%", preview_->Zoom()));
  pageText_->Invalidate();
  zoomText_->Invalidate();
}

void TRpPreviewForm::FirstPage() {
  preview_->SetPageNumber(1);
  UpdateTexts();
}

// No check for the first page is needed: on page 1 this asks for page 0, which the preview
// ignores.
void TRpPreviewForm::PriorPage() {
  preview_->SetPageNumber(preview_->PageNumber() - 1);
  UpdateTexts();
}

void TRpPreviewForm::NextPage() {
  preview_->SetPageNumber(preview_->PageNumber() + 1);
  UpdateTexts();
}

void TRpPreviewForm::LastPage() {
  preview_->SetPageNumber(preview_->PageCount());
  UpdateTexts();
}

void TRpPreviewForm::ZoomIn() {
  preview_->SetZoom(preview_->Zoom() + kZoomStep);
  UpdateTexts();
}

void TRpPreviewForm::ZoomOut() {
  preview_->SetZoom(preview_->Zoom() - kZoomStep);
  UpdateTexts();
}

void TRpPreviewForm::PrintReport() {
  if (!report_) return;
  // An exception from printing ends here, so the preview window stays open and usable afterwards.
  try {
    report_->Print();
  } catch (...) {
    HandleApplicationException(this);
  }
}

void TRpPreviewForm::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  // A refused close must leave the preview attached, since the window stays in use.
  if (Action == caNone) return;
  preview_->SetPrinter(nullptr);
  // Replaces whatever closing action the base class settled on, so the window is freed and not
  // just hidden.
  Action = caFree;
}

void TRpPreviewForm::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  switch (Key) {
    case VK_ESCAPE:
      Close();
      break;
    case VK_PRIOR:
      PriorPage();
      break;
    case VK_NEXT:
      NextPage();
      break;
    case VK_HOME:
      FirstPage();
      break;
    case VK_END:
      LastPage();
      break;
    case kAddKey:
    case kPlusKey:
      ZoomIn();
      break;
    case kSubtractKey:
    case kMinusKey:
      ZoomOut();
      break;
    default:
      TForm::KeyDown(Key, Shift);
      return;
  }
  // Marks the key as used. The preview control turns pages on the same keys, so passing it on
  // could turn two pages for one press.
  Key = 0;
}
