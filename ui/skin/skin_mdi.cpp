/*
 * Puts a skinned title bar, menu bar, border and window shape on a multiple-document parent form
 * and arranges its child windows. The component hooks the window procedures of the form and of its
 * MDI client; messages reaching those hooks drive the repainting, the menu rebuild, the child
 * buttons and the tiling. SetUIStyle turns a built-in style or a file theme into the colours,
 * border widths and region settings held in fields, which PaintFrame and UpdateRegion read later.
 * RebuildMDIMenuBar sets current_, the menu on the bar, on which shortcuts and the window list
 * depend. Destruction puts both window procedures back.
 */
#include "ui/skin/skin_mdi.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/mdi.h"
#include "platform/gui/menus.h"
#include "platform/gui/window_system.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_menu.h"
#include "ui/skin/skin_menu_bar.h"
#include "ui/skin/title_bar.h"

// The result runs parallel to Minimized: a minimised child keeps a default rectangle at its index,
// which the caller must not apply. Places are handed out from the last index to the first, so the
// last child that is not minimised gets the left or top place.
std::vector<TRect> TileChildren(const std::vector<bool>& Minimized, int ClientWidth,
                                int FreeHeight, TscTileMode Mode) {
  std::vector<TRect> out(Minimized.size());
  int n = 0;
  bool anyMinimized = false;
  for (bool m : Minimized) {
    if (m)
      anyMinimized = true;
    else
      ++n;
  }
  // Also keeps the divisions by n below from dividing by zero.
  if (n == 0) return out;
  // One strip of 25 is left for minimised children, however many there are: a free height of 600
  // becomes 575 with one or with five of them.
  const int height = FreeHeight - (anyMinimized ? 25 : 0);
  if (Mode == tbVertical) {
    // Three children in a width of 900 give w = 300; each is 298 wide and they start at 0, 298 and
    // 596. The step equals the width, so neighbours touch and the slack gathers at the right.
    const int w = ClientWidth / n;
    int x = 0;
    for (int i = static_cast<int>(Minimized.size()) - 1; i >= 0; --i) {
      if (Minimized[i]) continue;
      out[i] = Bounds(x, 0, w - 2, height - 4);
      x += w - 2;
    }
  } else {
    // The same sum downwards: a height of 600 for three children gives h = 200, so each is 198
    // high, at 0, 198 and 396.
    const int h = height / n;
    int y = 0;
    for (int i = static_cast<int>(Minimized.size()) - 1; i >= 0; --i) {
      if (Minimized[i]) continue;
      out[i] = Bounds(0, y, ClientWidth - 4, h - 2);
      y += h - 2;
    }
  }
  return out;
}

// Each open child takes 80% of the width and 60% of the height, and each next one moves 22 right
// and down. A client of 1000 by 500 gives windows of 800 by 300 at (0,0), (22,22), (44,44) and so
// on, starting with the last index. Entries of minimised children stay default and use up no step.
std::vector<TRect> CascadeChildren(const std::vector<bool>& Minimized, int ClientWidth,
                                   int ClientHeight) {
  std::vector<TRect> out(Minimized.size());
  const int w = static_cast<int>(std::nearbyint(0.8 * ClientWidth));
  const int h = static_cast<int>(std::nearbyint(0.6 * ClientHeight));
  int at = 0;
  for (int i = static_cast<int>(Minimized.size()) - 1; i >= 0; --i) {
    if (Minimized[i]) continue;
    out[i] = Bounds(at, at, w, h);
    at += 22;
  }
  return out;
}

// --- The skinned multiple-document parent form -----------------------------------------

namespace {


// Asks for the handle only once one is allocated, so that a form without a window simply counts as
// not minimised.
bool Minimized(TForm* Form) { return Form && Form->HandleAllocated() && IsIconic(Form->Handle()); }

}  // namespace

// Must be owned by a TForm, which it looks for in AOwner; anything else throws. The order matters:
// the bars are made before SetUIStyle colours them, and the window is made to exist before its
// procedure is hooked. SetUIStyle's own reframing and painting return early for as long as the
// form has no handle.
TscMDIForm::TscMDIForm(TComponent* AOwner) : TComponent(AOwner) {
  RegisterSkinControlClasses();
  form_ = dynamic_cast<TForm*>(AOwner);
  if (!form_) throw Exception("Sorry, TscMDIForm must be placed on a form");
  if (form_->Menu()) {
    menu_ = form_->Menu();
    menu_->FreeNotification(this);
  }
  // The menu is taken off the form because its items are shown on the skinned bar instead; left
  // there, the native menu bar would appear as well.
  form_->SetMenu(nullptr);
  // The native frame the form stands for (the window manager frames it
  // from outside), as the skinned form measures it.
  nativeBottom_ = kSkinNativeFrame;
  nativeLeft_ = kSkinNativeFrame;
  const TFormBorderStyle b = form_->BorderStyle();
  // These three styles are replaced by the dialog frame, since the WM_NCCALCSIZE handling takes a
  // dialog frame off again.
  if (b == bsNone || b == bsSingle || b == bsToolWindow) form_->SetBorderStyle(bsDialog);
  form_->SetBorderWidth(0);
  titleBar_ = new TscTitleBar(this);
  titleBar_->SetParent(form_);
  titleBar_->SetTop(0);
  titleBar_->SetLeft(0);
  titleBar_->SetCaption(form_->Caption());
  titleBar_->OnResize = [](TObject*) {};
  drawChildCaptions_ = drawChildMenus_ = true;
  CreateMDIMenuBar();
  RebuildMDIMenuBar();
  SetUIStyle(DeepBlue);
  // The window has to exist here: the MDI client is fetched and the caption style removed a few
  // lines below.
  form_->HandleNeeded();
  // Kept both to pass messages on from MDIWindowProc and to put back in the destructor.
  previousProc_ = form_->WindowProc;
  form_->WindowProc = [this](TMessage& Message) { MDIWindowProc(Message); };
  if (TMDIClient* client = form_->MDIClient()) {
    client_ = client;
    client->FreeNotification(this);
    previousClientProc_ = client->WindowProc;
    client->WindowProc = [this](TMessage& Message) { ClientWindowProc(Message); };
  }
  RemoveCaptionStyle();
  // Sees key presses before they are dispatched to whichever window has the focus, so menu
  // shortcuts also work while a child window is active. Marking the message handled stops it
  // there.
  if (Application)
    messageHandler_ = Application->AddMessageHandler([this](MSG& Msg, bool& Handled) {
      if (Msg.message == WM_KEYDOWN &&
          ProcessMDIShortCut(static_cast<std::uint16_t>(Msg.wParam), KeyboardShiftState()) == 1)
        Handled = true;
    });
  Reframe();
}

TscMDIForm::~TscMDIForm() {
  // Freed from a copy: each item's going takes it off the list.
  for (TMenuItem* item : std::vector<TMenuItem*>(std::move(added_))) delete item;
  added_.clear();
  // Set before the hooks come off: from here both window procedures, PaintFrame, UpdateRegion and
  // UpdateWindowMenu return at once, so nothing paints from half-released state.
  destroying_ = true;
  if (Application && messageHandler_) Application->RemoveMessageHandler(messageHandler_);
  // Notification clears both fields when the client goes first, and then there is nothing to put
  // back.
  if (client_ && previousClientProc_) client_->WindowProc = previousClientProc_;
  if (form_ && previousProc_) {
    form_->WindowProc = previousProc_;
    // The caption style returns only to a form that lives on without its skin; one that is itself
    // being destroyed is left alone.
    if (form_->HandleAllocated() && !form_->ComponentState().Contains(csDestroying)) {
      RestoreCaptionStyle(form_->Handle());
    }
  }
  Destroying();
}

void TscMDIForm::Reframe() {
  // Safe to call early, as SetUIStyle does from the constructor: without a window it does nothing.
  // The realignment follows because a new frame width changes the client area the controls are
  // laid out in.
  if (!form_ || !form_->HandleAllocated()) return;
  ReframeWindow(form_->Handle());
  form_->Realign();
}

void TscMDIForm::RemoveCaptionStyle() {
  if (form_ && form_->HandleAllocated() && ClearCaptionStyle(form_->Handle())) Reframe();
}

// --- Properties --------------------------------------------------------------------------

void TscMDIForm::SetFileTheme(TscFileTheme* Value) {
  // Setting the same theme again is skipped, which also spares a full restyle.
  if (Value == fileTheme_) return;
  fileTheme_ = Value;
  if (Value) Value->FreeNotification(this);
  // Applying the unchanged style again reads all colours, widths and region settings from the new
  // theme and hands the theme on to the title bar and a skinned menu.
  SetUIStyle(uiStyle_);
}

void TscMDIForm::SetMenu(TMainMenu* Value) {
  // A skinned menu being replaced must let go of its skin form before menu_ forgets it.
  if (auto* old = dynamic_cast<TscMainMenu*>(menu_)) old->SetSkinForm(nullptr);
  menu_ = Value;
  if (Value) Value->FreeNotification(this);
  // As in the constructor, a menu attached to the form itself would otherwise show twice, natively
  // and on the skinned bar.
  if (form_ && Value && form_->Menu() == Value) form_->SetMenu(nullptr);
  RebuildMDIMenuBar();
}

void TscMDIForm::SetMenuBarColor(TColor Value) {
  // Lasts until the next SetUIStyle, which sets both menu bar colours anew in either of its
  // branches.
  menuBarColor_ = Value;
  if (menuBar_) menuBar_->SetColor(Value);
}

void TscMDIForm::SetMenuBarToColor(TColor Value) {
  menuBarToColor_ = Value;
  // A repaint is enough: the bar's drawing handlers read the end colour from the field each time
  // they run.
  if (menuBar_) menuBar_->Invalidate();
}

void TscMDIForm::SetBorderColor(TColor Value) {
  // Shows in the built-in looks only, as the file theme branch of PaintFrame draws pictures
  // instead. Choosing a built-in style overwrites it.
  borderColor_ = Value;
  PaintFrame();
}

std::string TscMDIForm::Caption() const { return form_ ? form_->Caption() : std::string(); }

void TscMDIForm::SetCaption(const std::string& Value) {
  if (form_) form_->SetCaption(Value);
  if (titleBar_) titleBar_->SetCaption(Value);
  PaintFrame();
}

bool TscMDIForm::TitleBarVisible() const { return titleBar_ && titleBar_->Visible(); }

void TscMDIForm::SetTitleBarVisible(bool Value) {
  if (!titleBar_) return;
  // The frame and the region are both redone because both depend on the title bar: PaintFrame
  // starts the side bands below it, and a built-in look rounds its corners only while it is
  // visible.
  titleBar_->SetVisible(Value);
  titleBar_->SetTop(0);
  PaintFrame();
  UpdateRegion();
}

void TscMDIForm::SetTitleBarDrawChildMenus(bool Value) {
  drawChildMenus_ = Value;
  RebuildMDIMenuBar();
}

bool TscMDIForm::TitleBarDrawAppIcon() const { return titleBar_ && titleBar_->DrawAppIcon(); }
void TscMDIForm::SetTitleBarDrawAppIcon(bool Value) {
  if (titleBar_) titleBar_->SetDrawAppIcon(Value);
}
bool TscMDIForm::TitleBarCustom() const { return titleBar_ && titleBar_->Custom(); }
void TscMDIForm::SetTitleBarCustom(bool Value) {
  if (titleBar_) titleBar_->SetCustom(Value);
}
TColor TscMDIForm::InactiveCaptionColor() const {
  return titleBar_ ? titleBar_->InactiveCaptionColor() : clInactiveCaption;
}
void TscMDIForm::SetInactiveCaptionColor(TColor Value) {
  if (titleBar_) titleBar_->SetInactiveCaptionColor(Value);
}

void TscMDIForm::SetRoundCorner(int Value) {
  // Used by the built-in looks alone, and replaced by the style's own value when SetUIStyle picks
  // one of them.
  roundCorner_ = Value;
  UpdateRegion();
}

void TscMDIForm::SetRoundCornerBottom(int Value) {
  roundCornerBottom_ = Value;
  UpdateRegion();
}

// Looks a button up by its tag. Null is a normal answer, as Notification empties the slot of a
// button that has been freed.
TscToolBarSpeedButton* TscMDIForm::ChildButton(int Tag) const {
  for (TscToolBarSpeedButton* b : buttons_)
    if (b && b->Tag() == Tag) return b;
  return nullptr;
}

// The skin of a child is found among the child's direct controls; one nested deeper is not seen.
// Null when no child is active or the active one has no skin.
TscForm* TscMDIForm::ActiveChildSkinnedForm() const {
  TForm* child = form_ ? form_->ActiveMDIChild() : nullptr;
  if (!child) return nullptr;
  for (int i = 0; i < child->ControlCount(); ++i)
    if (auto* s = dynamic_cast<TscForm*>(child->Controls(i))) return s;
  return nullptr;
}

// The first match wins: the active child's own menu, then the menu of its skin, then menu_. The
// first two count only while drawChildMenus_ is on and the title bar exists.
TMainMenu* TscMDIForm::EffectiveMenu() const {
  if (drawChildMenus_ && titleBar_ && form_) {
    if (TForm* child = form_->ActiveMDIChild()) {
      if (child->Menu()) return child->Menu();
      if (TscForm* s = ActiveChildSkinnedForm(); s && s->SkinMenu()) return s->SkinMenu();
    }
  }
  return menu_;
}

// --- Look --------------------------------------------------------------------------------

void TscMDIForm::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  if (!form_) return;
  // UsesFileTheme chooses between the two branches; when it answers no, effective names the
  // built-in style whose values are read below.
  TscUIStyle effective = Value;
  if (TscFileTheme::UsesFileTheme(fileTheme_, Value, effective)) {
    TscFileTheme* t = fileTheme_;
    const TColor from = t->GetColor(kSkinColorMenuBarStart), to = t->GetColor(kSkinColorMenuBarEnd);
    menuBarColor_ = from;
    menuBarToColor_ = to;
    if (menuBar_) menuBar_->SetColor(from);
    // A picture the theme lacks counts as width 0, so that side gets no skinned border.
    auto width = [&](int item) {
      TBitmap* b = t->GetBitmap(item);
      return b ? b->GetWidth() : 0;
    };
    skinLeft_ = width(kSkinPicFormLeftBorder);
    skinRight_ = width(kSkinPicFormRightBorder);
    TBitmap* bottom = t->GetBitmap(kSkinPicFormBottomBorder1);
    skinBottom_ = bottom ? bottom->GetHeight() : 0;
    transColor_ = t->GetColor(kSkinColorTrans);
    // These flags and row limits are not used here; UpdateRegion passes them on when it cuts the
    // window's shape from the title and bottom pictures.
    titleNeedsRegion_ = t->GetBool(kSkinBoolTitleNeedRegion);
    bottomNeedsRegion_ = t->GetBool(kSkinBoolBottomNeedRegion);
    titleFirst_ = t->GetInteger(kSkinIntTitleRegionMinY);
    titleLast_ = t->GetInteger(kSkinIntTitleRegionMaxY);
    bottomFirst_ = t->GetInteger(kSkinIntBottomRegionMinY);
    bottomLast_ = t->GetInteger(kSkinIntBottomRegionMaxY);
    buttonColor_ = from;
    buttonToColor_ = to;
  } else {
    borderColor_ = GetBuiltinThemeColor(effective, 16);
    menuBarColor_ = menuBarToColor_ = GetBuiltinThemeColor(effective, 15);
    if (menuBar_) menuBar_->SetColor(menuBarColor_);
    buttonColor_ = buttonToColor_ = menuBarColor_;
    borderWidth_ = GetBuiltinThemeInt(effective, 17);
    roundCorner_ = GetBuiltinThemeInt(effective, 14);
    roundCornerBottom_ = 0;
    skinLeft_ = skinRight_ = skinBottom_ = 0;
    transColor_ = static_cast<TColor>(0xFF00FF);
    titleNeedsRegion_ = bottomNeedsRegion_ = false;
  }
  // Only the form's own menu is restyled. A child's menu that happens to be on the bar keeps its
  // own settings.
  if (auto* m = dynamic_cast<TscMainMenu*>(menu_)) {
    m->SetUIStyle(Value);
    m->SetFileTheme(fileTheme_);
  }
  if (titleBar_) {
    titleBar_->SetFileTheme(fileTheme_);
    titleBar_->SetUIStyle(Value);
    // The title bar does no rounding of its own, because UpdateRegion shapes the whole window.
    titleBar_->SetRoundCorner(0);
    titleBar_->SetRoundCornerBottom(0);
  }
  for (TscToolBarSpeedButton* b : buttons_) {
    if (!b) continue;
    b->SetColor(buttonColor_);
    b->SetToColor(buttonToColor_);
  }
  if (panel_) panel_->SetColor(menuBarColor_);
  // Keeps the form from being sized smaller than its bars. A title of 30, a visible menu bar of 22
  // and no bottom picture give 30 + 22 + 0 + 3 = 55.
  form_->Constraints().MinHeight = (titleBar_ ? titleBar_->Height() : 0) +
                                   (menuBar_ && panel_->Visible() ? menuBar_->Height() : 0) +
                                   skinBottom_ + 3;
  // The order counts. Border widths may have changed, so the frame is measured again first; then
  // PaintFrame draws bottomImage_, which UpdateRegion reads for a file theme's shape.
  Reframe();
  PaintFrame();
  UpdateRegion();
}

// --- Menu bar ----------------------------------------------------------------------------

void TscMDIForm::CreateMDIMenuBar() {
  // Runs once; later calls leave the existing bar alone.
  if (menuBar_ || !form_) return;
  panel_ = new TPanel(this);
  panel_->SetBevelOuter(bvNone);
  panel_->SetBevelInner(bvNone);
  panel_->SetAlign(alTop);
  panel_->SetCaption("");
  // Stays hidden until RebuildMDIMenuBar finds a menu to show.
  panel_->SetVisible(false);
  panel_->SetParent(form_);
  menuBar_ = new TscMenuBar(this);
  menuBar_->SetFlat(true);
  menuBar_->SetShowCaptions(true);
  menuBar_->SetButtonHeight(22);
  menuBar_->SetHeight(22);
  menuBar_->SetAlign(alTop);
  menuBar_->SetWrapable(true);
  // Both drawing handlers read the style, theme, colours and current_ when they run, so a change
  // of look or menu needs no new handlers.
  menuBar_->OnCustomDrawButton = [this](TToolBar* Bar, TToolButton* Button, TCustomDrawState State,
                                        bool& DefaultDraw) {
    DefaultDraw = false;
    // The buttons take this component's look; a skinned menu gives the font.
    DrawSkinMenuBarButton(Bar, Button, State.Contains(cdsHot) || State.Contains(cdsSelected),
                          uiStyle_, fileTheme_, dynamic_cast<TscMainMenu*>(current_),
                          menuBarColor_, menuBarToColor_);
  };
  menuBar_->OnCustomDraw = [this](TToolBar* Bar, const TRect& Rect, bool& DefaultDraw) {
    DrawSkinMenuBarBackground(Bar, Rect, uiStyle_, fileTheme_, menuBarColor_, menuBarToColor_,
                              DefaultDraw);
  };
  menuBar_->SetParent(panel_);
  // The title bar and the panel both sit at the top; moving the title bar to 0 again keeps it
  // above the panel just added.
  if (titleBar_) titleBar_->SetTop(0);
  TBitmap strip;
  LoadBitmapResource(strip, "MDI_CONTROL_BUTTON");
  // Built from right to left: for i = 1, 2, 3 the left edge is the panel width less 20, 38 and 56,
  // while the picture number 4 - i runs 3, 2, 1.
  for (int i = 1; i <= 3; ++i) {
    auto* b = new TscToolBarSpeedButton(this);
    b->SetParent(panel_);
    // Anchored to the right so that the buttons keep their distance from that edge when the panel
    // widens.
    b->SetAnchors(TAnchors{akTop, akRight});
    TBitmap glyph;
    GetSubBitmap(&strip, &glyph, 3, 4 - i);
    b->SetGlyph(glyph);
    b->SetLeft(panel_->Width() - 20 - 18 * (i - 1));
    b->SetTop(nativeLeft_ < 5 ? 2 : 4);
    // The tag, from -1381 down to -1383, is how ChildButton and ChildButtonClick tell the buttons
    // apart.
    b->SetTag(-1380 - i);
    b->SetColor(buttonColor_);
    b->SetToColor(buttonToColor_);
    b->OnClick = [this](TObject* Sender) { ChildButtonClick(Sender); };
    b->BringToFront();
    // ShowChildButtons shows them once a child is maximised.
    b->SetVisible(false);
    buttons_[i - 1] = b;
  }
}

void TscMDIForm::RebuildMDIMenuBar() {
  if (!menuBar_ || !panel_) return;
  // Everything below works on this choice, and so do the shortcuts, the button drawing and
  // UpdateWindowMenu, until the next rebuild.
  current_ = EffectiveMenu();
  if (!current_) {
    // With no menu the whole panel goes, and the frame is repainted because its bands depend on
    // the panel's height.
    panel_->SetVisible(false);
    PaintFrame();
    return;
  }
  if (titleBar_) titleBar_->SetTop(0);
  if (auto* m = dynamic_cast<TscMainMenu*>(current_)) {
    TFont f = menuBar_->GetFont();
    if (m->UseSystemFont())
      SetSystemMenuFont(f);
    else
      f.SetSize(m->Look().FontSize);
    menuBar_->SetFont(f);
    m->HookItems();
  }
  // Buttons are reused: the surplus is deleted or the shortage added, then each button is pointed
  // at its item. Going from five items to three deletes two buttons and reassigns the other three.
  const int items = current_->Items()->Count();
  while (menuBar_->ButtonCount() > items) delete menuBar_->Buttons(0);
  while (menuBar_->ButtonCount() < items) {
    auto* button = new TToolButton(this);
    button->SetParent(menuBar_);
    button->SetGrouped(true);
    button->SetHeight(22);
  }
  for (int i = items - 1; i >= 0; --i) menuBar_->Buttons(i)->SetMenuItem(current_->Items()->Items(i));
  menuBar_->SetHeight(22);
  panel_->SetVisible(true);
  // Taken after the buttons are in place, so the panel matches the bar's height at that point.
  panel_->SetHeight(menuBar_->Height());
  if (titleBar_) titleBar_->SetTop(0);
  // Has to follow the choice of current_, which it compares with menu_.
  UpdateWindowMenu();
  PaintFrame();
}

void TscMDIForm::UpdateWindowMenu() {
  // The window list belongs to the form's own menu, so it is left as it is while a child's menu is
  // on the bar.
  if (destroying_ || !form_ || !menu_ || !form_->WindowMenu() || current_ != menu_) return;
  // Freed from a copy: each item's going takes it off the list.
  for (TMenuItem* item : std::vector<TMenuItem*>(std::move(added_))) delete item;
  added_.clear();
  TMenuItem* window = form_->WindowMenu();
  // The window menu frees its items with itself: the list hears of it.
  auto* sep = new TMenuItem(nullptr);
  sep->SetCaption("-");
  sep->FreeNotification(this);
  window->Add(sep);
  added_.push_back(sep);
  for (int i = form_->MDIChildCount() - 1; i >= 0; --i) {
    TForm* child = form_->MDIChildren(i);
    // A child on its way out may still be listed by the form, but must not get an item.
    if (!child || child->ComponentState().Contains(csDestroying)) continue;
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(child->Caption());
    item->SetTag(reinterpret_cast<intptr_t>(child));
    item->FreeNotification(this);
    // The click handler keeps this window handle rather than the child pointer, which could dangle
    // by the time of the click.
    HWND h = child->Handle();
    item->OnClick = [this, h](TObject*) {
      // The child may have gone meanwhile: it is looked up by its window.
      if (!IsWindow(h) || !form_->MDIClient()) return;
      // A minimised child is restored first; activating it alone would leave it an icon.
      if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
      SendMessage(form_->ClientHandle(), WM_MDIACTIVATE, static_cast<WPARAM>(h));
    };
    window->Add(item);
    added_.push_back(item);
  }
  // Hooked again because the separator and child items were added after RebuildMDIMenuBar hooked
  // the menu.
  if (auto* m = dynamic_cast<TscMainMenu*>(menu_)) m->HookItems();
}

void TscMDIForm::ChildButtonClick(TObject* Sender) {
  auto* b = dynamic_cast<TscToolBarSpeedButton*>(Sender);
  TForm* child = form_ ? form_->ActiveMDIChild() : nullptr;
  // The buttons act on whichever child is active at the click; without one there is nothing to do.
  if (!b || !child) return;
  switch (b->Tag()) {
    case kMDIChildMinimize:
      ShowWindow(child->Handle(), SW_SHOWMINIMIZED);
      break;
    case kMDIChildRestore:
      child->SetWindowState(wsNormal);
      break;
    case kMDIChildClose:
      // Closing may free the child, so the pointer is not used after the switch.
      child->Close();
      break;
    default:
      return;
  }
  if (Application) Application->ProcessMessages();
}

// Copies the state of the active child's skinned title bar: a button appears here only if its
// counterpart there is visible. A child without such a title bar gets no buttons, and Show = false
// hides all three.
void TscMDIForm::ShowChildButtons(bool Show) {
  TscForm* skinned = ActiveChildSkinnedForm();
  bool min = false, max = false, close = false;
  if (Show && skinned && skinned->TitleBar()) {
    TscTitleBar* bar = skinned->TitleBar();
    for (int i = 0; i < bar->ButtonCount(); ++i) {
      if (!bar->Buttons(i)->Visible()) continue;
      switch (bar->Buttons(i)->ButtonType()) {
        case scMin:
          min = true;
          break;
        // The child is maximised when its buttons are shown here, so its maximise button
        // corresponds to the restore button.
        case scMax:
          max = true;
          break;
        case scClose:
          close = true;
          break;
        default:
          break;
      }
    }
  }
  if (auto* b = ChildButton(kMDIChildMinimize)) b->SetVisible(min);
  if (auto* b = ChildButton(kMDIChildRestore)) b->SetVisible(max);
  if (auto* b = ChildButton(kMDIChildClose)) b->SetVisible(close);
}

// Returns 1 when the menu on the bar takes the key and 0 otherwise, also when there is no menu.
// Called both from the application's message handler and for WM_KEYDOWN.
int TscMDIForm::ProcessMDIShortCut(std::uint16_t Key, TShiftState Shift) {
  if (destroying_ || !current_) return 0;
  return current_->IsShortCut(Key, Shift) ? 1 : 0;
}

// Reads the window's text rather than the form's Caption, because an MDI frame adds the title of a
// maximised child to its window text.
void TscMDIForm::TakeFormCaption() {
  if (titleBar_ && form_ && form_->HandleAllocated())
    titleBar_->SetCaption(GetWindowText(form_->Handle()));
}

// --- Arrangements ------------------------------------------------------------------------

int TscMDIForm::FreeHeight() const {
  // What remains between the bars: a client height of 600 with a title bar of 30, a menu panel of
  // 22 and a status bar of 20 leaves 528. Hidden controls and other alignments do not count.
  int h = form_->ClientHeight();
  for (int i = 0; i < form_->ControlCount(); ++i) {
    TControl* c = form_->Controls(i);
    if (c->Visible() && (c->Align() == alTop || c->Align() == alBottom)) h -= c->Height();
  }
  return h;
}

void TscMDIForm::Tile() {
  const int n = form_->MDIChildCount();
  std::vector<bool> minimized(n);
  for (int i = 0; i < n; ++i) minimized[i] = IsIconic(form_->MDIChildren(i)->Handle());
  // The children are collected before any of them moves, so places[i] still belongs to children[i]
  // even if moving changes the form's order.
  std::vector<TForm*> children;
  for (int i = 0; i < n; ++i) children.push_back(form_->MDIChildren(i));
  const std::vector<TRect> places =
      ::TileChildren(minimized, form_->ClientWidth(), FreeHeight(), form_->TileMode());
  for (int i = 0; i < n; ++i)
    if (!minimized[i])
      children[i]->SetBounds(places[i].Left, places[i].Top, places[i].Width(), places[i].Height());
}

void TscMDIForm::Cascade() {
  const int n = form_->MDIChildCount();
  std::vector<bool> minimized(n);
  std::vector<TForm*> children;
  for (int i = 0; i < n; ++i) {
    children.push_back(form_->MDIChildren(i));
    minimized[i] = IsIconic(children[i]->Handle());
  }
  // Measured on the MDI client, which already excludes the bars; the whole form serves only when
  // there is no client.
  const TRect area = client_ ? client_->ClientRect() : form_->ClientRect();
  const std::vector<TRect> places = ::CascadeChildren(minimized, area.Width(), area.Height());
  for (int i = 0; i < n; ++i)
    if (!minimized[i])
      children[i]->SetBounds(places[i].Left, places[i].Top, places[i].Width(), places[i].Height());
}

// --- Window procedures -------------------------------------------------------------------

void TscMDIForm::ClientWindowProc(TMessage& Message) {
  if (destroying_) return;
  // The client's own handling comes first; the cases below then react to its result.
  previousClientProc_(Message);
  switch (Message.Msg) {
    case WM_PAINT:
    case 0x3F:
      if (titleBar_) titleBar_->Invalidate();
      PaintFrame();
      break;
    case WM_MDIREFRESHMENU:
      // The system sends this when the window menu needs refreshing, so the bar, the window list
      // and the caption are renewed together.
      RebuildMDIMenuBar();
      TakeFormCaption();
      break;
    case WM_MDIMAXIMIZE:
      ShowChildButtons(true);
      TakeFormCaption();
      break;
    case WM_MDIRESTORE:
      ShowChildButtons(false);
      TakeFormCaption();
      break;
    case WM_MDITILE:
      // Runs after the client's own tiling and replaces its layout; the cascade below does the
      // same.
      Tile();
      break;
    case WM_MDICASCADE:
      Cascade();
      break;
    default:
      break;
  }
}

void TscMDIForm::MDIWindowProc(TMessage& Message) {
  if (destroying_) return;
  const UINT msg = Message.Msg;
  if (msg == WM_NCCALCSIZE) {
    // With a non-zero WParam, LParam points to the sizing rectangles, the first being the proposed
    // window. It is adjusted for the skin's borders before the previous procedure takes off the
    // native frame.
    if (Message.WParam) {
      auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
      const TRect proposed = p->rgrc[0];
      p->rgrc[0] = SkinFrameRect(proposed.Left, proposed.Top, proposed.Width(), proposed.Height(),
                                 nativeBottom_, nativeLeft_, skinLeft_, skinRight_, skinBottom_,
                                 borderWidth_);
    }
    previousProc_(Message);
    if (Message.WParam) {
      // The dialog frame the form stands for comes off, as on the skinned
      // form.
      StripDialogFrame(*reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam), nativeLeft_,
                       nativeBottom_);
      // Tells the system to keep the client pixels described by the other two rectangles.
      Message.Result = WVR_VALIDRECTS;
    }
    return;
  }
  if (msg == kSkinFrameWidthQuery) {
    // A skinned left border reports at least 4: a width of 2 gives 4 and 6 gives 6. Without one
    // the answer is the native bottom frame less 1.
    Message.Result = skinLeft_ != 0 ? std::max(skinLeft_, 4) : nativeBottom_ - 1;
    return;
  }
  if (msg == kSkinMDIBottomFrameQuery) {
    Message.Result = nativeBottom_;
    return;
  }
  if (msg == kSkinMDILeftFrameQuery) {
    Message.Result = nativeLeft_;
    return;
  }
  // These two messages are held back because the default handling would draw the native frame over
  // the skin. They are passed on below only for a minimised form.
  if (msg != WM_NCPAINT && msg != WM_NCACTIVATE) previousProc_(Message);
  if (destroying_) return;
  switch (msg) {
    case WM_KEYDOWN:
      Message.Result = ProcessMDIShortCut(static_cast<std::uint16_t>(Message.WParam),
                                          KeyboardShiftState());
      break;
    case CM_RECREATEWND:
      // The window made anew has its caption style back, so it is removed again.
      RemoveCaptionStyle();
      break;
    case WM_ACTIVATE:
      if (titleBar_) titleBar_->SetFormActive(LOWORD(Message.WParam) != WA_INACTIVE);
      PaintFrame();
      break;
    case WM_NCACTIVATE:
    case WM_NCPAINT:
      if (Minimized(form_)) {
        previousProc_(Message);
      } else {
        if (titleBar_) titleBar_->Invalidate();
        PaintFrame();
        // Returning true lets the change of activation go ahead although the default handling was
        // skipped.
        if (msg == WM_NCACTIVATE) Message.Result = 1;
      }
      break;
    case WM_SIZE:
      if (form_->WindowState() == wsMaximized) {
        const TRect target = SkinMaximizedBounds(GetWorkAreaRect());
        // SetBounds causes another WM_SIZE; the comparison ends that loop once the form has the
        // target bounds.
        if (form_->BoundsRect() != target)
          form_->SetBounds(target.Left, target.Top, target.Width(), target.Height());
      }
      if (titleBar_) titleBar_->UpdateMaxButtons();
      PaintFrame();
      UpdateRegion();
      break;
    default:
      break;
  }
}

// --- Frame and region --------------------------------------------------------------------

void TscMDIForm::PaintFrame() {
  // Paints straight onto the window, in window coordinates with 0,0 at the outer corner, so the
  // borders outside the client area are reached. Nothing is painted without a window or while
  // minimised.
  if (destroying_ || !form_ || !form_->HandleAllocated() || Minimized(form_)) return;
  HWND h = form_->Handle();
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  TCanvas& c = *dc;
  const int W = form_->Width(), H = form_->Height(), B = borderWidth_;
  // Three heights place everything below: th is the title bar, mb the menu bar, and t the title
  // bar and menu panel together, where the side bands of a built-in look begin.
  const int th = TitleBarVisible() ? titleBar_->Height() : 0;
  const int mb = panel_ && panel_->Visible() && menuBar_ && menuBar_->Visible() ? menuBar_->Height() : 0;
  const int t = th + (panel_ && panel_->Visible() ? panel_->Height() : 0);
  auto fill = [&](const TRect& r, TColor color) {
    c.GetBrush().SetStyle(bsSolid);
    c.GetBrush().SetColor(color);
    c.FillRect(r);
  };
  TscUIStyle effective = uiStyle_;
  const bool file = TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective);
  if (file) {
    TscFileTheme* th2 = fileTheme_;
    const TColor formColor = th2->GetColor(kSkinColorForm);
    if (TBitmap* left = th2->GetBitmap(kSkinPicFormLeftBorder); left && !left->Empty())
      c.StretchDraw(TRect{0, th + 3, left->GetWidth(), H - skinBottom_}, *left);
    if (TBitmap* right = th2->GetBitmap(kSkinPicFormRightBorder); right && !right->Empty())
      c.StretchDraw(TRect{W - right->GetWidth(), th + 3, W, H - skinBottom_}, *right);
    if (TBitmap* b1 = th2->GetBitmap(kSkinPicFormBottomBorder1); b1 && !b1->Empty()) {
      // Kept in a field rather than a local bitmap because UpdateRegion cuts the bottom of the
      // window's shape from it.
      bottomImage_.SetSize(W, b1->GetHeight());
      DrawThreePartBitmap(*b1, bottomImage_.GetCanvas(), Bounds(0, 0, W, b1->GetHeight()), clBlack,
                          false);
      c.Draw(0, H - skinBottom_, bottomImage_);
    }
    if (mb > 0) {
      // Fills the gap beside the menu bar up to 4 pixels from each edge: a left border of 2 leaves
      // columns 2 and 3 to be painted in the menu bar's colour.
      fill(TRect{skinLeft_, th + 3, 4, th + 3 + mb}, menuBarColor_);
      fill(TRect{W - 4, th + 3, W - skinRight_, th + 3 + mb}, menuBarColor_);
    }
    if (skinBottom_ < 4) fill(TRect{skinLeft_, H - 4, W - skinRight_, H - skinBottom_}, formColor);
    // This branch returns early, so it has to release the device context itself.
    ReleaseDC(h, dc);
    return;
  }
  // The border lines first, then the bands inside them.
  fill(TRect{0, 0, B, H}, borderColor_);
  fill(TRect{0, H - B, W, H}, borderColor_);
  fill(TRect{W - B, 0, W, H}, borderColor_);
  // The frame is 3 pixels deep inside the window's edge. A border of 1 leaves columns 1 and 2 on
  // the left, which take the menu bar's colour.
  if (B < 4) {
    fill(TRect{B, t, 3, H - B}, menuBarColor_);
    fill(TRect{B, H - 3, W - B, H - B}, menuBarColor_);
    fill(TRect{W - 3, t, W - B, H - B}, menuBarColor_);
    if (TitleBarVisible() && titleBar_->HasStandardSections()) {
      const TBitmap* left = titleBar_->GetSectionImage(0);
      const TBitmap* right = titleBar_->GetSectionImage(1);
      const TBitmap* middle = titleBar_->GetSectionImage(2);
      if (left && right && middle && !left->Empty() && !right->Empty()) {
        // The strips beside and above the title bar continue its pictures.
        TBitmap strip(3 - B, left->GetHeight() + 3, pf24bit);
        strip.GetCanvas().StretchDraw(Bounds(0, 0, strip.GetWidth(), strip.GetHeight()), *left);
        c.Draw(B, 0, strip);
        strip.GetCanvas().StretchDraw(Bounds(0, 0, strip.GetWidth(), strip.GetHeight()), *right);
        c.Draw(W - 3, 0, strip);
        if (W > 2 * B) {
          TBitmap top(W - 2 * B, 3, pf24bit);
          top.GetCanvas().StretchDraw(Bounds(0, 0, top.GetWidth(), 3), *middle);
          // The middle picture is laid down first across the full width, then the left and right
          // ones cover its ends.
          top.GetCanvas().StretchDraw(Bounds(0, 0, std::min(left->GetWidth(), top.GetWidth()), 3),
                                      *left);
          top.GetCanvas().StretchDraw(
              Bounds(std::max(0, top.GetWidth() - right->GetWidth()), 0, right->GetWidth(), 3),
              *right);
          c.Draw(B, 0, top);
        }
      }
    } else if (!TitleBarVisible()) {
      fill(TRect{B, B, W - B, 3}, menuBarColor_);
    }
    if (mb > 0) {
      // Uses the bar's actual colour so that the strips beside it match.
      const TColor bar = menuBar_->Color();
      fill(TRect{B, th + 3, 3, th + 3 + mb}, bar);
      fill(TRect{W - 3, th + 3, W - B, th + 3 + mb}, bar);
    }
  }
  ReleaseDC(h, dc);
}

void TscMDIForm::UpdateRegion() {
  if (destroying_ || !form_ || !form_->HandleAllocated()) return;
  const int W = form_->Width(), H = form_->Height();
  TscUIStyle effective = uiStyle_;
  TRegion region;
  if (TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective)) {
    if ((titleNeedsRegion_ || bottomNeedsRegion_) && titleBar_) {
      // The title bar is painted at once so that its picture is current when the region is cut
      // from it.
      titleBar_->PaintNow();
      region = SkinRegionFromBitmaps(titleBar_->GetSectionImage(-1), &bottomImage_,
                                     titleNeedsRegion_, bottomNeedsRegion_, titleFirst_,
                                     titleLast_, bottomFirst_, bottomLast_, transColor_, H, W);
    } else {
      // A theme that asks for no shaping gets the plain rectangle, which also clears a shape left
      // by an earlier look.
      region = CreateRectRgn(0, 0, W, H);
    }
  } else {
    const bool title = TitleBarVisible();
    // Without a title bar both radii are 0 and the corners stay square.
    region = SkinBuiltinRegion(W, H, title ? roundCorner_ : 0, title ? roundCornerBottom_ : 0);
  }
  SetWindowRgn(form_->Handle(), region, true);
}

// --- Life --------------------------------------------------------------------------------

void TscMDIForm::Loaded() {
  TComponent::Loaded();
  // Built again after loading, once the menu and its items have been read in.
  RebuildMDIMenuBar();
}

void TscMDIForm::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opInsert) {
    // A newly inserted component can upset the stacking at the top; the title bar is set last so
    // that it ends up above the panel.
    if (menuBar_) menuBar_->SetTop(0);
    if (panel_) panel_->SetTop(0);
    if (titleBar_) titleBar_->SetTop(0);
    return;
  }
  // An item freed by its window menu drops off the list here, so it is not deleted a second time
  // later.
  std::erase(added_, AComponent);
  if (AComponent == menu_) {
    // Cleared before the rebuild, which would otherwise choose the departing menu again.
    menu_ = nullptr;
    if (current_ == AComponent) current_ = nullptr;
    RebuildMDIMenuBar();
  }
  if (AComponent == current_) current_ = nullptr;
  if (AComponent == menuBar_) menuBar_ = nullptr;
  if (AComponent == panel_) panel_ = nullptr;
  if (AComponent == titleBar_) titleBar_ = nullptr;
  if (AComponent == client_) {
    // Both go together, so the destructor does not write a procedure into a client that no longer
    // exists.
    client_ = nullptr;
    previousClientProc_ = nullptr;
  }
  for (auto& b : buttons_)
    if (AComponent == b) b = nullptr;
  if (AComponent == fileTheme_) {
    // Cleared before SetUIStyle, which would otherwise read colours and pictures from the
    // departing theme.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}
