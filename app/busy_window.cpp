#include "app/busy_window.h"

#include <chrono>

#include "db/dbc/database_wait.h"
#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/label.h"
#include "platform/gui/window_system.h"
#include "ui/skin/skin_form.h"
#include "util/waiting_gradient.h"

namespace {
int depth = 0;  // busy blocks open now

// A window just shown reaches a display's screen a moment later (the window
// manager maps and exposes it); the work that follows holds the thread, so
// the loop runs until then, at most `ms` milliseconds.
void LetTheWindowReachTheScreen(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    Application->ProcessMessages();
    FlushWindows();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    WaitMessage(static_cast<int>(left));
  }
}
}  // namespace

Tpracuji::Tpracuji(TComponent* AOwner) : TForm(AOwner) {
  SetName("pracuji");
  // A window manager that frames the window all the same shows the
  // program's name on it.
  SetCaption("Mixolvar");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetFormStyle(fsStayOnTop);
  SetPosition(poMainFormCenter);
  SetClientWidth(229);
  SetClientHeight(63);
  TFont font = GetFont();
  font.SetStyle(fsBold);
  SetFont(font);
  // The program's skinned frame, without its title bar; it holds the text
  // and the gradient.
  auto* skin = new TscForm(this);
  skin->SetName("scForm1");
  skin->SetUIStyle(MacOS);
  skin->SetTitleBarVisible(false);
  SetClientWidth(229);
  SetClientHeight(63);

  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetParent(skin);
  Label1->SetAutoSize(false);
  Label1->SetWordWrap(true);
  Label1->SetAlignment(taCenter);
  // The text may name a recipient: "&" is a character, not a mnemonic.
  Label1->SetShowAccelChar(false);
  Label1->SetBounds(0, 7, 226, 29);
  Label1->SetAnchors({akLeft, akRight, akBottom});

  WaitingGradient1 = new TWaitingGradient(this);
  WaitingGradient1->SetName("WaitingGradient1");
  WaitingGradient1->SetParent(skin);
  WaitingGradient1->SetBounds(20, 42, 191, 10);
  WaitingGradient1->SetGradientWidth(50);
  WaitingGradient1->SetInterval(10);
  WaitingGradient1->SetAnchors({akLeft, akRight, akBottom});

  OnShow = [this](TObject* s) { FormShow(s); };
  OnHide = [this](TObject* s) { FormHide(s); };
}

Tpracuji::~Tpracuji() {
  // Blocks still open when the window goes (the program ends) show nothing.
  if (pracuji == this) pracuji = nullptr;
  depth = 0;
}

void Tpracuji::Paint() {
  TForm::Paint();
  TCanvas* c = Canvas();
  c->GetBrush().SetStyle(bsSolid);
  c->GetBrush().SetColor(clBtnShadow);
  c->FrameRect({0, 0, ClientWidth(), ClientHeight()});
}

void Tpracuji::FormShow(TObject*) {
  WaitingGradient1->SetEndColor(0);
  WaitingGradient1->SetStartColor(static_cast<TColor>(12632256));
  WaitingGradient1->SetActive(true);
}

void Tpracuji::FormHide(TObject*) { WaitingGradient1->SetActive(false); }

void InstallDatabaseWaitPainting() {
  SetDbWaitService({[] { return DisplayDescriptor(); }, [] { ShowUncoveredParts(); }});
}

TBusyWindow::TBusyWindow(const std::string& Text) {
  if (!pracuji) return;
  counted_ = true;
  outermost_ = depth++ == 0;
  previous_ = pracuji->Label1->Caption();
  pracuji->Label1->SetCaption(Text);
  if (outermost_) pracuji->Show();
  pracuji->BringToFront();
  if (!Application) return;
  if (outermost_ && !dynamic_cast<THeadlessBackend*>(&GetScreenBackend()))
    LetTheWindowReachTheScreen(150);
  else
    Application->ProcessMessages();
}

TBusyWindow::~TBusyWindow() {
  if (!counted_ || !pracuji) return;
  --depth;
  if (outermost_)
    pracuji->Hide();
  else
    pracuji->Label1->SetCaption(previous_);
}
