/*
 * Turns clicks on a row of buttons into dataset calls and keeps those buttons enabled to match the
 * dataset's state. State comes in through the data link, whose callbacks reach ActiveChanged,
 * DataChanged and EditingChanged; actions go out through BtnClick, called by a button's click or
 * its repeat timer. Every change of size or of the visible set ends in Layout, which shares the
 * width among the visible buttons. One numbering, the TNavigateBtn value, indexes the buttons, the
 * hints and the glyph strip, so all of them must change together.
 */
#include "ui/skin/skin_db_navigator.h"

#include <algorithm>

#include "platform/data/data_set.h"
#include "platform/data/data_source.h"
#include "platform/gui/message_dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/timer.h"
#include "platform/gui/window_system.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_control_classes.h"

namespace {

constexpr int kMinButtonWidth = 20;
constexpr int kMinButtonHeight = 18;
constexpr unsigned kFirstRepeatMs = 400;
constexpr unsigned kRepeatMs = 100;

// Loaded on the first call and then shared by all navigators for the life of the program.
const TBitmap& Glyphs() {
  static const TBitmap strip = [] {
    TBitmap b;
    LoadBitmapResource(b, "DBNAV_BUTTON");
    return b;
  }();
  return strip;
}

}  // namespace

// --- TscNavButton ----------------------------------------------------------------------

TscNavButton::TscNavButton(TComponent* AOwner, TscDBNavigator* Navigator, TNavigateBtn Index)
    : TscButton(AOwner), navigator_(Navigator), index_(Index) {
  // The navigator takes the focus for the whole row and tracks the focused button itself, so Tab
  // must not stop at each button.
  SetTabStop(false);
}

void TscNavButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  navigator_->ButtonPressed(index_);
  TscButton::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && repeats_ && Enabled()) {
    // The timer is made at the first repeating press and reused afterwards, so buttons that never
    // repeat own none.
    if (!timer_) {
      timer_ = std::make_unique<TTimer>(nullptr);
      timer_->OnTimer = [this](TObject*) { Tick(); };
    }
    // Each press starts again with the long delay, because Tick has left the interval at the short
    // one: steps come at about 400 ms, 500 ms, 600 ms and so on.
    timer_->SetInterval(kFirstRepeatMs);
    timer_->SetEnabled(true);
  }
}

void TscNavButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (timer_) timer_->SetEnabled(false);
  TscButton::MouseUp(Button, Shift, X, Y);
}

void TscNavButton::Tick() {
  timer_->SetInterval(kRepeatMs);
  // A tick without the pressed state or the mouse capture does nothing but leaves the timer
  // running, so repeating goes on if the button is pressed again before the mouse is released.
  if (!Pressed() || GetCapture() != Handle()) return;
  try {
    navigator_->BtnClick(index_);
  } catch (...) {
    // Stops the repeat before passing the error on; otherwise the same failing move would be tried
    // again every 100 ms.
    timer_->SetEnabled(false);
    throw;
  }
}

void TscNavButton::DrawFocus(TCanvas& Canvas) {
  // The focus mark needs both the navigator's keyboard focus and this button's index, so whoever
  // changes either must repaint the buttons concerned.
  if (!navigator_->Focused() || navigator_->FocusedButton() != index_) return;
  TRect r = Rect(3, 3, Width() - 3, Height() - 3);
  // Moves the mark one pixel right and down while the button is held.
  if (Pressed()) r = Rect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
  Canvas.GetBrush().SetStyle(bsSolid);
  Font()->SetColor(clBtnShadow);
  Canvas.DrawFocusRect(r);
}

// --- TscNavDataLink --------------------------------------------------------------------

void TscNavDataLink::ActiveChanged() { navigator_->ActiveChanged(); }
void TscNavDataLink::DataSetChanged() { navigator_->DataChanged(); }
void TscNavDataLink::EditingChanged() { navigator_->EditingChanged(); }

// --- TscDBNavigator --------------------------------------------------------------------

const std::vector<std::string>& TscDBNavigator::DefaultHints() {
  static const std::vector<std::string> hints = {
      "First record", "Prior record", "Next record", "Last record", "Insert record",
      "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"};
  return hints;
}

TscDBNavigator::TscDBNavigator(TComponent* AOwner)
    : TCustomPanel(AOwner), link_(std::make_unique<TscNavDataLink>(this)) {
  RegisterSkinControlClasses();
  TControlStyle style = ControlStyle();
  style.Exclude(csAcceptsControls);
  style.Exclude(csSetCaption);
  SetControlStyle(style);
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  // The visible set must be full before the loop below reads it for each button.
  for (int i = 0; i < 10; ++i) visible_.Include(static_cast<TNavigateBtn>(i));
  for (int i = 0; i < 10; ++i) {
    const auto kind = static_cast<TNavigateBtn>(i);
    auto* b = new TscNavButton(this, this, kind);
    b->SetSpacing(-1);
    b->SetVisible(visible_.Contains(kind));
    b->SetBounds(kMinButtonWidth * i, 0, kMinButtonWidth, kMinButtonHeight);
    TBitmap glyph;
    // Pieces of the strip are numbered from 1, hence i + 1.
    GetSubBitmap(&Glyphs(), &glyph, 10, i + 1);
    b->SetGlyph(glyph);
    b->SetRepeats(kind == nbPrior || kind == nbNext);
    b->OnClick = [this, kind](TObject*) { BtnClick(kind); };
    b->SetParent(this);
    buttons_[i] = b;
  }
  ApplyHints();
  // Runs after the loop because Layout does nothing until all ten buttons exist; 250 pixels give
  // each of them 25.
  SetBounds(Left(), Top(), 250, 30);
  SetUIStyle(GetFormUIStyle(AOwner));
  ActiveChanged();
}

TscDBNavigator::~TscDBNavigator() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  if (TDataSource* s = link_->DataSource()) s->RemoveFreeNotification(this);
  // Detaches while the members still exist, since the link's callbacks lead back into this object.
  link_->SetDataSource(nullptr);
}

void TscDBNavigator::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  for (TscNavButton* b : buttons_) {
    // Handing over the theme here as well lets SetFileTheme and Notification reach the buttons by
    // simply calling this method.
    b->SetFileTheme(fileTheme_);
    b->SetUIStyle(Value);
  }
  Invalidate();
}

void TscDBNavigator::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  SetUIStyle(uiStyle_);
}

void TscDBNavigator::SetDataSource(TDataSource* Value) {
  // The free notification moves from the old source to the new one, so that Notification can drop
  // the pointer when the source is destroyed first.
  if (TDataSource* old = link_->DataSource()) old->RemoveFreeNotification(this);
  link_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  ActiveChanged();
}

void TscDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == link_->DataSource()) {
    link_->SetDataSource(nullptr);
    ActiveChanged();
  }
  if (AComponent == fileTheme_) {
    fileTheme_ = nullptr;
    // Passes the cleared theme pointer to the buttons too, which would otherwise keep the one
    // being destroyed.
    SetUIStyle(DeepBlue);
  }
}

void TscDBNavigator::SetHints(const std::vector<std::string>& Value) {
  // The default list is stored as an empty one, so Hints() returns nothing after it is set.
  if (Value == DefaultHints())
    hints_.clear();
  else
    hints_ = Value;
  ApplyHints();
}

void TscDBNavigator::ApplyHints() {
  // Starting from the defaults makes a shorter list or an empty line fall back: {"", "Back"} gives
  // "First record" and "Back", and the other eight keep their defaults.
  for (int i = 0; i < 10; ++i) buttons_[i]->SetHint(DefaultHints()[i]);
  for (std::size_t i = 0; i < hints_.size() && i < 10; ++i)
    if (!hints_[i].empty()) buttons_[i]->SetHint(hints_[i]);
}

void TscDBNavigator::SetVisibleButtons(TButtonSet Value) {
  visible_ = Value;
  for (int i = 0; i < 10; ++i) buttons_[i]->SetVisible(visible_.Contains(static_cast<TNavigateBtn>(i)));
  int w = Width(), h = Height();
  // The new count can change the width: 250 pixels with four visible buttons and no alignment
  // become 62 * 4 = 248.
  ApplyMinimumSize(w, h);
  TCustomPanel::SetBounds(Left(), Top(), w, h);
  Layout();
  Invalidate();
}

int TscDBNavigator::VisibleCount() const {
  int n = 0;
  for (int i = 0; i < 10; ++i) n += visible_.Contains(static_cast<TNavigateBtn>(i)) ? 1 : 0;
  // At least 1, because callers divide by the result even when no button is visible.
  return std::max(n, 1);
}

void TscDBNavigator::ApplyMinimumSize(int& W, int& H) const {
  const int count = VisibleCount();
  W = std::max(W, count * kMinButtonWidth);
  H = std::max(H, kMinButtonHeight);
  // An unaligned navigator is rounded down to a whole number of equal buttons, 255 becoming 250
  // for ten. An aligned one must keep the width its parent gives it, and Layout spreads the rest.
  if (Align() == alNone) W = W / count * count;
}

void TscDBNavigator::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  ApplyMinimumSize(AWidth, AHeight);
  TCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  Layout();
}

void TscDBNavigator::Resize() {
  TCustomPanel::Resize();
  Layout();
}

void TscDBNavigator::Layout() {
  // Buttons are created in index order, so a null last one means the row is still being built. The
  // flag stops re-entry when setting the bounds below comes back through Resize.
  if (laying_ || !buttons_[9]) return;
  laying_ = true;
  const int count = VisibleCount();
  buttonWidth_ = Width() / count;
  int remainder = 0;
  if (Align() == alNone) {
    if (Width() != count * buttonWidth_)
      TCustomPanel::SetBounds(Left(), Top(), count * buttonWidth_, Height());
  } else {
    remainder = Width() - count * buttonWidth_;
  }
  // The counter spreads the remainder evenly instead of widening the first buttons. Ten buttons in
  // 253 pixels are 25 wide with 3 left over; the counter starts at 5, loses 3 per button and gains
  // 10 whenever it falls below 0, which widens buttons 1, 5 and 8 (from 0) by one pixel.
  int counter = count / 2;
  int x = 0;
  for (int i = 0; i < 10; ++i) {
    TscNavButton* b = buttons_[i];
    if (!visible_.Contains(static_cast<TNavigateBtn>(i))) {
      // Hidden buttons are parked beyond the right edge and take no share of the width.
      b->SetBounds(Width() + 1, 0, buttonWidth_, Height());
      continue;
    }
    int w = buttonWidth_;
    if (remainder != 0) {
      counter -= remainder;
      if (counter < 0) {
        counter += count;
        ++w;
      }
    }
    b->SetBounds(x, 0, w, Height());
    x += w;
  }
  laying_ = false;
}

void TscDBNavigator::ActiveChanged() {
  if (!Enabled() || !link_->Active()) {
    // DataChanged and EditingChanged return early in this state, so nothing enables a button again
    // until this method runs with an active link.
    for (TscNavButton* b : buttons_) b->SetEnabled(false);
    return;
  }
  DataChanged();
  EditingChanged();
}

void TscDBNavigator::DataChanged() {
  TDataSet* d = link_->Active() && Enabled() ? link_->DataSet() : nullptr;
  if (!d) return;
  // Being at the beginning and the end at once means an empty dataset, which has nothing to
  // delete.
  const bool up = !d->Bof(), down = !d->Eof(), modify = d->CanModify();
  buttons_[nbFirst]->SetEnabled(up);
  buttons_[nbPrior]->SetEnabled(up);
  buttons_[nbNext]->SetEnabled(down);
  buttons_[nbLast]->SetEnabled(down);
  buttons_[nbDelete]->SetEnabled(modify && !(d->Bof() && d->Eof()));
}

void TscDBNavigator::EditingChanged() {
  TDataSet* d = link_->Active() && Enabled() ? link_->DataSet() : nullptr;
  if (!d) return;
  const bool modify = d->CanModify(), editing = link_->Editing();
  buttons_[nbInsert]->SetEnabled(modify);
  buttons_[nbRefresh]->SetEnabled(modify);
  buttons_[nbEdit]->SetEnabled(modify && !editing);
  // Post and Cancel are the counterpart of Edit: for a modifiable dataset, either Edit or this
  // pair is enabled.
  buttons_[nbPost]->SetEnabled(modify && editing);
  buttons_[nbCancel]->SetEnabled(modify && editing);
}

void TscDBNavigator::BtnClick(TNavigateBtn Index) {
  TDataSource* source = link_->DataSource();
  if (source && source->State() != dsInactive && source->DataSet()) {
    if (BeforeAction) BeforeAction(this, Index);
    // Fetched after BeforeAction, whose handler may have changed the dataset. An exception thrown
    // by that handler skips both the action and OnClick.
    TDataSet* d = source->DataSet();
    switch (Index) {
      case nbFirst: d->First(); break;
      case nbPrior: d->Prior(); break;
      case nbNext: d->Next(); break;
      case nbLast: d->Last(); break;
      case nbInsert: d->Insert(); break;
      case nbDelete:
        if (!confirmDelete_ ||
            MessageDlg("Delete record?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) !=
                mrCancel)
          d->Delete();
        break;
      case nbEdit: d->Edit(); break;
      case nbPost: d->Post(); break;
      case nbCancel: d->Cancel(); break;
      case nbRefresh: d->Refresh(); break;
    }
  }
  // Raised even without an active dataset or after a declined delete, so a handler cannot take it
  // as proof that the action ran.
  if (OnClick) OnClick(this, Index);
}

void TscDBNavigator::ButtonPressed(TNavigateBtn Index) {
  const int old = focused_;
  focused_ = Index;
  // Without TabStop a click still moves the focused index but leaves the keyboard focus where it
  // was.
  if (TabStop() && CanFocus() && !Focused()) SetFocus();
  buttons_[old]->Invalidate();
  buttons_[focused_]->Invalidate();
}

void TscDBNavigator::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomPanel::KeyDown(Key, Shift);
  const int old = focused_;
  if (Key == VK_RIGHT) {
    // Looks for the nearest visible button and skips hidden ones; with none left on that side the
    // index stays, so there is no wrap-around. Disabled buttons can be reached, but Space does not
    // click them.
    for (int i = focused_ + 1; i < 10; ++i)
      if (buttons_[i]->Visible()) {
        focused_ = i;
        break;
      }
  } else if (Key == VK_LEFT) {
    for (int i = focused_ - 1; i >= 0; --i)
      if (buttons_[i]->Visible()) {
        focused_ = i;
        break;
      }
  } else if (Key == VK_SPACE) {
    if (buttons_[focused_]->Enabled()) buttons_[focused_]->Click();
  }
  if (old != focused_) {
    buttons_[old]->Invalidate();
    buttons_[focused_]->Invalidate();
  }
}

void TscDBNavigator::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // 1 is DLGC_WANTARROWS: without it a dialog would use the arrow keys to move between
      // controls, and KeyDown would not get them.
      Message.Result = 1;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomPanel::WndProc(Message);
      // DrawFocus depends on the navigator's focus, so the marked button is repainted once the
      // base class has handled the change.
      buttons_[focused_]->Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TCustomPanel::WndProc(Message);
      // The button states depend on Enabled(), so they are worked out again when it changes.
      ActiveChanged();
      return;
    default:
      break;
  }
  TCustomPanel::WndProc(Message);
}
