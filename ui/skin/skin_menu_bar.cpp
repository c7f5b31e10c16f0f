/*
 * Shows a form's main menu as a tool bar and paints it in the form's look. SetSkinMenu attaches
 * the menu, CreateMenuBar makes the empty bar once, and RebuildMenuBar fills it with one button
 * per top-level item. The bar's custom-draw events lead back to TscForm, which picks style and
 * theme and passes them to two free drawing functions. Painting leaves a tag on highlighted
 * buttons, and the bar's WndProc reads those tags to decide whether a plain letter may open a
 * menu. The form's methods check menuBar_ for null, because a multiple-document child has no bar.
 */
#include "ui/skin/skin_menu_bar.h"

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/menus.h"
#include "platform/gui/window_system.h"
#include "ui/skin/color_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_menu.h"

TscMenuBar::TscMenuBar(TComponent* AOwner) : TToolBar(AOwner) {}

// Relies on the tags that painting left on the buttons, so the answer is as recent as the last
// paint.
bool TscMenuBar::HasHighlightedButton() const {
  for (int i = 0; i < ButtonCount(); ++i)
    if (Buttons(i)->Tag() == kMenuBarHighlightTag) return true;
  return false;
}

void TscMenuBar::WndProc(TMessage& Message) {
  if (Message.Msg == CM_DIALOGCHAR) {
    // A letter without Alt opens a menu only while one of the bar is
    // highlighted; with Alt always.
    const char ch = static_cast<char>(Message.WParam);
    // GetKeyState returns a negative value while the key is held down.
    if (GetKeyState(VK_MENU) < 0 || HasHighlightedButton()) {
      for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* b = Buttons(i);
        // The first match in bar order wins when two captions share an accelerator; hidden and
        // disabled buttons are passed over.
        if (b->Visible() && b->Enabled() && IsAccel(ch, b->Caption())) {
          b->CheckMenuDropdown();
          Message.Result = 1;
          return;
        }
      }
    }
    // An unmatched character ends here with result 0 and does not reach TToolBar's own handling.
    Message.Result = 0;
    return;
  }
  TToolBar::WndProc(Message);
}

// --- The skinned form's menu bar -----------------------------------------------------

void TscForm::SetSkinMenu(TMainMenu* Value) {
  // The old menu lets go of the form before menu_ is overwritten, as afterwards nothing here could
  // reach it. The cast yields null for no menu or a plain TMainMenu.
  if (auto* old = dynamic_cast<TscMainMenu*>(menu_)) old->SetSkinForm(nullptr);
  menu_ = Value;
  if (auto* m = dynamic_cast<TscMainMenu*>(menu_)) m->SetSkinForm(this);
  if (menu_) {
    menu_->FreeNotification(this);
    // The form draws no native bar for it.
    if (form_ && form_->Menu() == menu_) form_->SetMenu(nullptr);
    // Does nothing when a bar already exists, so changing from one menu to another keeps the bar
    // and only replaces its buttons.
    CreateMenuBar();
    RebuildMenuBar();
    // Puts the title bar back at the top edge, above the menu bar, which is also aligned to the
    // top.
    if (titleBar_) titleBar_->SetTop(0);
  } else {
    DestroyMenuBar();
  }
  PaintFrame();
}

void TscForm::SetMenuBarColor(TColor Value) {
  menuBarColor_ = Value;
  if (menuBar_) menuBar_->SetColor(Value);
}

void TscForm::SetMenuBarToColor(TColor Value) {
  menuBarToColor_ = Value;
  // The second gradient colour is not a property of the tool bar, so the bar has to be told to
  // repaint.
  if (menuBar_) menuBar_->Invalidate();
}

int TscForm::MenuBarHeight() const {
  return menuBar_ && menuBar_->Visible() ? menuBar_->Height() : 0;
}

// The height is kept even without a bar; CreateMenuBar and RebuildMenuBar apply it later.
void TscForm::SetMenuBarHeight(int Value) {
  menuBarHeight_ = Value;
  if (!menuBar_) return;
  menuBar_->SetHeight(Value);
  menuBar_->SetButtonHeight(Value);
  // RebuildMenuBar gave each button an explicit height, so each one has to be changed as well.
  for (int i = 0; i < menuBar_->ButtonCount(); ++i) menuBar_->Buttons(i)->SetHeight(Value);
}

void TscForm::CreateMenuBar() {
  // A child of a multiple-document parent shows its menu in the parent's
  // bar.
  if (menuBar_ || !form_ || mdiChild_) return;
  menuBar_ = new TscMenuBar(this);
  menuBar_->SetSkinForm(this);
  menuBar_->SetFlat(true);
  menuBar_->SetShowCaptions(true);
  menuBar_->SetButtonHeight(menuBarHeight_);
  menuBar_->SetHeight(menuBarHeight_);
  menuBar_->SetColor(menuBarColor_);
  menuBar_->OnCustomDrawButton = [this](TToolBar* Bar, TToolButton* Button, TCustomDrawState State,
                                        bool& DefaultDraw) {
    MenuBarDrawButton(Bar, Button, State.Contains(cdsHot) || State.Contains(cdsSelected),
                      DefaultDraw);
  };
  menuBar_->OnCustomDraw = [this](TToolBar* Bar, const TRect& Rect, bool& DefaultDraw) {
    MenuBarDrawBackground(Bar, Rect, DefaultDraw);
  };
  menuBar_->SetWrapable(true);
  menuBar_->SetAlign(alTop);
  // The parent is set last, so the bar has its colours, size and draw handlers before it can be
  // shown.
  menuBar_->SetParent(this);
  if (titleBar_) titleBar_->SetTop(0);
}

// Drops the menu as well as the bar: a caller that wants the bar back must go through SetSkinMenu
// again.
void TscForm::DestroyMenuBar() {
  if (menuBar_) {
    TscMenuBar* bar = menuBar_;
    // Cleared before the delete, so that code run by the bar's destruction finds no bar instead of
    // a dying one.
    menuBar_ = nullptr;
    delete bar;
  }
  if (auto* m = dynamic_cast<TscMainMenu*>(menu_)) m->SetSkinForm(nullptr);
  menu_ = nullptr;
}

// Throws away all buttons and makes new ones, so pointers to the old buttons do not survive a
// call. Needed when top-level items are added, removed or reordered; UpdateMenuBarButtons is
// enough for changed captions and enabled states.
void TscForm::RebuildMenuBar() {
  if (!menuBar_) return;
  if (!menu_) {
    DestroyMenuBar();
    return;
  }
  if (auto* m = dynamic_cast<TscMainMenu*>(menu_)) {
    TFont f = menuBar_->GetFont();
    if (m->UseSystemFont())
      SetSystemMenuFont(f);
    else
      f.SetSize(m->Look().FontSize);
    menuBar_->SetFont(f);
    m->HookItems();
  }
  while (menuBar_->ButtonCount() > 0) delete menuBar_->Buttons(menuBar_->ButtonCount() - 1);
  // Each button goes to the end of the bar: in the menu's order.
  for (int i = 0; i < menu_->Items()->Count(); ++i) {
    TMenuItem* item = menu_->Items()->Items(i);
    auto* button = new TToolButton(this);
    button->SetParent(menuBar_);
    button->SetGrouped(true);
    button->SetMenuItem(item);
    button->SetHeight(menuBarHeight_);
  }
  // The bar keeps the height asked for (the tool bar would add its own
  // margins round the buttons).
  menuBar_->SetHeight(menuBarHeight_);
  if (titleBar_) titleBar_->SetTop(0);
}

void TscForm::UpdateMenuBarButtons() {
  if (!menuBar_) return;
  for (int i = 0; i < menuBar_->ButtonCount(); ++i) {
    TToolButton* b = menuBar_->Buttons(i);
    // Copies only caption and enabled state, and skips a button that has no menu item.
    if (TMenuItem* item = b->MenuItem()) {
      b->SetCaption(item->Caption());
      b->SetEnabled(item->Enabled());
    }
  }
}

void TscForm::UpdateMenuBarFont() {
  if (!menuBar_) return;
  if (auto* m = dynamic_cast<TscMainMenu*>(menu_)) {
    TFont f = menuBar_->GetFont();
    if (m->UseSystemFont()) {
      SetSystemMenuFont(f);
    } else {
      f.SetName(m->Look().FontName);
      f.SetSize(m->Look().FontSize);
      f.SetCharset(static_cast<TFontCharset>(m->Look().FontCharset));
    }
    menuBar_->SetFont(f);
  }
  // A plain TMainMenu has no look to take a font from, so for it the repaint is the only effect.
  menuBar_->Invalidate();
}

// Returns true when a visible, enabled button took the character, so the caller can tell whether
// the key was used.
bool TscForm::OpenMenuByAccelerator(char Ch) {
  if (!menuBar_ || !menuBar_->Visible()) return false;
  for (int i = 0; i < menuBar_->ButtonCount(); ++i) {
    TToolButton* b = menuBar_->Buttons(i);
    if (b->Visible() && b->Enabled() && IsAccel(Ch, b->Caption())) {
      b->SetTag(kMenuBarHighlightTag);
      b->Invalidate();
      // A button that drops nothing down is clicked instead, so a top-level item without a submenu
      // still runs.
      if (!b->CheckMenuDropdown()) b->Click();
      b->SetTag(0);
      b->Invalidate();
      return true;
    }
  }
  return false;
}

void TscForm::MenuBarDrawButton(TToolBar* Bar, TToolButton* Button, bool Hot, bool& DefaultDraw) {
  // The whole button is painted here, so the tool bar must not draw its own version over it.
  DefaultDraw = false;
  TscUIStyle style = uiStyle_;
  TscFileTheme* theme = fileTheme_;
  auto* m = dynamic_cast<TscMainMenu*>(menu_);
  // A skinned menu brings its own style and theme, which take precedence over the form's.
  if (m) {
    style = m->UIStyle();
    theme = m->FileTheme();
  }
  DrawSkinMenuBarButton(Bar, Button, Hot, style, theme, m, menuBarColor_, menuBarToColor_);
}

void DrawSkinMenuBarButton(TToolBar* Bar, TToolButton* Button, bool Hot, TscUIStyle style,
                           TscFileTheme* theme, TscMainMenu* m, TColor menuBarColor_,
                           TColor menuBarToColor_) {
  TscUIStyle effective = style;
  // UsesFileTheme also sets effective, the look whose built-in colours serve when no theme file is
  // in use.
  const bool file = TscFileTheme::UsesFileTheme(theme, style, effective);
  TCanvas& c = *Button->Canvas();
  TFont f = Bar->GetFont();
  if (m) {
    if (m->UseSystemFont()) {
      SetSystemMenuFont(f);
    } else {
      f.SetName(m->Look().FontName);
      f.SetSize(m->Look().FontSize);
      f.SetCharset(static_cast<TFontCharset>(m->Look().FontCharset));
      f.SetColor(m->Look().FontColor);
    }
  }
  TRect r = Bounds(0, 0, Button->Width(), Button->Height());
  Button->SetTag(0);
  const bool highlighted = Hot || Button->Tag() == kMenuBarHighlightTag || Button->Pressed();
  TRect text = r;
  // Lowers the centred caption by one pixel: in a button 22 high the middle of 2 to 22 is 12, not
  // 11.
  text.Top += 2;
  const unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
  if (highlighted && effective == MacOS && !file) {
    Button->SetTag(kMenuBarHighlightTag);
    // Picture and caption are put together off screen and reach the button in one draw, which
    // avoids flicker.
    TBitmap strip, pad(r.Width(), r.Height(), pf24bit);
    LoadBitmapResource(strip, "MACOS_MENU_SELECT");
    pad.GetCanvas().StretchDraw(r, strip);
    f.SetColor(GetBuiltinThemeColor(MacOS, 20));
    pad.GetCanvas().SetFont(f);
    pad.GetCanvas().GetBrush().SetStyle(bsClear);
    pad.GetCanvas().DrawText(Button->Caption(), text, flags);
    c.Draw(0, 0, pad);
    return;
  }
  c.GetBrush().SetStyle(bsSolid);
  if (highlighted) {
    // HasHighlightedButton looks for this mark.
    Button->SetTag(kMenuBarHighlightTag);
    c.GetBrush().SetColor(file ? theme->GetColor(kSkinColorTopSelectedMenu)
                               : GetBuiltinThemeColor(effective, 19));
    c.FillRect(r);
    c.GetBrush().SetColor(file ? theme->GetColor(kSkinColorTopSelectedMenuBorder)
                               : GetBuiltinThemeColor(effective, 18));
    c.FrameRect(r);
    f.SetColor(file ? theme->GetColor(kSkinColorTopSelectedMenuFont)
                    : GetBuiltinThemeColor(effective, 20));
  } else {
    // The bar's background shows through the button.
    TRect onBar = Bounds(Button->Left(), Button->Top(), r.Width(), r.Height());
    if (effective == MacOS && !file) {
      TBitmap strip;
      LoadBitmapResource(strip, "MACOS_MENU_BAR");
      // The strip is laid out for the whole bar and shifted up by the button's position, so it
      // continues the bar's picture. With the button at top 3 in a bar 28 high, it runs from -3 to
      // 25 and the button shows its part.
      c.StretchDraw(Bounds(0, -onBar.Top, r.Width(), Bar->Height()), strip);
    } else if (menuBarColor_ != menuBarToColor_) {
      DrawVerticalGradient(c, Bounds(0, -onBar.Top, r.Width(), Bar->Height()), menuBarColor_,
                           menuBarToColor_);
    } else {
      c.GetBrush().SetColor(Bar->Color());
      c.FillRect(r);
    }
    f.SetColor(!Button->Enabled() ? static_cast<TColor>(0x808080)
               : file             ? theme->GetColor(kSkinColorTopMenuFont)
                                  : GetBuiltinThemeColor(effective, 22));
  }
  c.SetFont(f);
  c.GetBrush().SetStyle(bsClear);
  c.DrawText(Button->Caption(), text, flags);
}

void TscForm::MenuBarDrawBackground(TToolBar* Bar, const TRect& Rect, bool& DefaultDraw) {
  TscUIStyle style = uiStyle_;
  TscFileTheme* theme = fileTheme_;
  if (auto* m = dynamic_cast<TscMainMenu*>(menu_)) {
    style = m->UIStyle();
    theme = m->FileTheme();
  }
  DrawSkinMenuBarBackground(Bar, Rect, style, theme, menuBarColor_, menuBarToColor_, DefaultDraw);
}

// DefaultDraw is cleared only when something was painted. With equal colours and no MacOS strip it
// is left alone, and the tool bar fills itself with its own colour.
void DrawSkinMenuBarBackground(TToolBar* Bar, const TRect& Rect, TscUIStyle style,
                               TscFileTheme* theme, TColor menuBarColor_, TColor menuBarToColor_,
                               bool& DefaultDraw) {
  TscUIStyle effective = style;
  const bool file = TscFileTheme::UsesFileTheme(theme, style, effective);
  TCanvas& c = *Bar->Canvas();
  if (effective == MacOS && !file) {
    TBitmap strip;
    LoadBitmapResource(strip, "MACOS_MENU_BAR");
    c.StretchDraw(Bounds(0, 0, Bar->Width(), Bar->Height()), strip);
    DefaultDraw = false;
  } else if (menuBarColor_ != menuBarToColor_) {
    DrawVerticalGradient(c, Rect, menuBarColor_, menuBarToColor_);
    DefaultDraw = false;
  }
}
