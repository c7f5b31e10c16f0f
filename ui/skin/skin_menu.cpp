/*
 * Measures and paints menu items from a TscMenuLook, the set of colours, sizes and font that each
 * menu object owns. ApplyMenuLook fills it from a skin file or a built-in look, and HookMenuItems
 * puts handlers on the items that pass it to MeasureSkinMenuItem and DrawSkinMenuItem. The
 * handlers read the look when they run, so a new style needs no new hooking, but items added later
 * do: the popup menu hooks again at each Popup, the main menu at each MenuChanged. The main menu
 * also tells its skinned form, if it has one, to bring the menu bar up to date.
 */
#include "ui/skin/skin_menu.h"

#include <algorithm>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/window_system.h"
#include "ui/skin/color_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/look_values.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/skin_form.h"

namespace {

// Skin-file colours of the menus (indices within the colour group).
constexpr int kMenuFormColor = 2;
constexpr int kSkinLeftBarStart = 9;
constexpr int kSkinLeftBarEnd = 10;
constexpr int kSkinMenuItem = 11;
constexpr int kSkinMenuItemFont = 12;
constexpr int kSkinSelectedMenu = 13;
constexpr int kSkinSelectedMenuBorder = 14;
constexpr int kSkinSelectedMenuFont = 15;

// The rows of a one-pixel-wide picture, stretched over the rectangle.
void StretchMenuRows(TCanvas& Canvas, const TRect& Rect, const char* Name, int Rows) {
  TBitmap strip;
  LoadBitmapResource(strip, Name);
  // Only the top rows are copied out, at most as many as the picture has, so that the stretch
  // spreads just these. One picture thus serves both separators (12 rows) and items (20 rows).
  TBitmap part(strip.GetWidth(), std::min(Rows, strip.GetHeight()), pf24bit);
  part.GetCanvas().CopyBitmapRect(Bounds(0, 0, part.GetWidth(), part.GetHeight()), strip,
                                  Bounds(0, 0, part.GetWidth(), part.GetHeight()), cmSrcCopy);
  Canvas.StretchDraw(Rect, part);
}

// Splits the rectangle without overlap: from 0 to 200 with a bar of 26, the bar takes 0 to 26 and
// the background 26 to 200; right to left, the bar takes 174 to 200 and the background 0 to 174.
// Equal bar colours, as ApplyMenuLook sets for the built-in looks, give a plain fill instead of a
// gradient.
void FillBarAndBackground(const TscMenuLook& Look, TCanvas& Canvas, const TRect& R) {
  TRect rest = R;
  if (Look.BarWidth > 0) {
    TRect bar = R;
    if (Look.RightToLeft) {
      bar.Left = R.Right - Look.BarWidth;
      rest.Right = bar.Left;
    } else {
      bar.Right = R.Left + Look.BarWidth;
      rest.Left = bar.Right;
    }
    if (Look.BarToColor == Look.BarColor) {
      Canvas.GetBrush().SetStyle(bsSolid);
      Canvas.GetBrush().SetColor(Look.BarColor);
      Canvas.FillRect(bar);
    } else {
      DrawHorizontalGradient(Canvas, bar, Look.BarColor, Look.BarToColor);
    }
  }
  Canvas.GetBrush().SetStyle(bsSolid);
  Canvas.GetBrush().SetColor(Look.Color);
  Canvas.FillRect(rest);
}

// The check mark picture, white keyed out; greyed for a disabled item.
void DrawCheckMark(TCanvas& Canvas, int X, int Y, bool Enabled) {
  TBitmap mark;
  LoadBitmapResource(mark, "MENU_CHECKED");
  if (!Enabled)
    for (int y = 0; y < mark.GetHeight(); ++y)
      for (int x = 0; x < mark.GetWidth(); ++x)
        if (mark.GetPixel(x, y) != clWhite) mark.SetPixel(x, y, static_cast<TColor>(0x808080));
  Canvas.DrawTransparent(X, Y, mark, Bounds(0, 0, mark.GetWidth(), mark.GetHeight()), clWhite);
}

// Measuring and drawing both take their font from here, so that the measured widths suit the drawn
// text. The font is changed as a copy and then handed back to the canvas.
void SetItemFont(const TscMenuLook& Look, TCanvas& Canvas) {
  TFont f = Canvas.GetFont();
  if (Look.UseSystemFont) {
    SetSystemMenuFont(f);
  } else {
    f.SetName(Look.FontName);
    f.SetSize(Look.FontSize);
    f.SetCharset(static_cast<TFontCharset>(Look.FontCharset));
  }
  Canvas.SetFont(f);
}

}  // namespace

// Overwrites the heights and colours, so a height set by hand is lost at the next change of style
// or theme. The font settings, FlatMenu and RightToLeft stay as they were.
void ApplyMenuLook(TscMenuLook& Look, TscUIStyle Style, TscFileTheme* Theme) {
  Look.UIStyle = Style;
  Look.FileTheme = Theme;
  Look.BarWidth = 26;
  TscUIStyle effective = Style;
  const bool file = TscFileTheme::UsesFileTheme(Theme, Style, effective);
  // The MacOS sizes go with the pinstripe pictures, which are drawn only when no skin file
  // supplies the colours.
  if (effective == MacOS && !file) {
    Look.MenuItemHeight = 20;
    Look.SeparatorHeight = 12;
    Look.SeparatorColor = clBlack;
  } else {
    Look.MenuItemHeight = 21;
    Look.SeparatorHeight = 5;
    Look.SeparatorColor = static_cast<TColor>(0x848284);
  }
  if (file) {
    Look.BarColor = Theme->GetColor(kSkinLeftBarStart);
    Look.BarToColor = Theme->GetColor(kSkinLeftBarEnd);
    Look.Color = Theme->GetColor(kSkinMenuItem);
    Look.FontColor = Theme->GetColor(kSkinMenuItemFont);
    Look.SelectedColor = Theme->GetColor(kSkinSelectedMenu);
    Look.SelectedBorderColor = Theme->GetColor(kSkinSelectedMenuBorder);
    Look.SelectedFontColor = Theme->GetColor(kSkinSelectedMenuFont);
    // Returning here keeps the built-in colours below from replacing those of the skin file.
    return;
  }
  Look.BarColor = Look.BarToColor = GetBuiltinThemeColor(effective, 23);
  Look.Color = GetBuiltinThemeColor(effective, 21);
  Look.FontColor = GetBuiltinThemeColor(effective, 22);
  Look.SelectedBorderColor = GetBuiltinThemeColor(effective, 18);
  Look.SelectedColor = GetBuiltinThemeColor(effective, 19);
  Look.SelectedFontColor = GetBuiltinThemeColor(effective, 20);
}

void MeasureSkinMenuItem(const TscMenuLook& Look, TMenuItem* Item, TCanvas& Canvas, int& Width,
                         int& Height) {
  // The text measurements below depend on the font selected in the canvas, so it has to be set
  // first.
  SetItemFont(Look, Canvas);
  if (Item->IsLine()) {
    Height = Look.SeparatorHeight;
  } else {
    Height = std::max(Canvas.TextHeight(Item->Caption()), Look.MenuItemHeight);
  }
  // A caption of 60, a short-cut text of 35 and a bar of 26 give 60 + 35 + 26 + 40 = 161. Drawn
  // left to right at that width, the caption runs from 30 to 90 and the short-cut text starts at
  // 161 - 35 - 16 = 110, which leaves 20 pixels between them.
  Width = Canvas.TextWidth(Item->Caption()) + Canvas.TextWidth(ShortCutToText(Item->ShortCut())) +
          Look.BarWidth + 40;
}

// Paints in layers: background or selection, caption, short-cut text, then check mark and image. A
// separator returns early, so its caption is not drawn.
void DrawSkinMenuItem(const TscMenuLook& Look, TMenuItem* Item, TCanvas& Canvas, TRect R,
                      bool Selected, TImageList* Images) {
  TscUIStyle effective = Look.UIStyle;
  const bool file = TscFileTheme::UsesFileTheme(Look.FileTheme, Look.UIStyle, effective);
  const bool mac = effective == MacOS && !file;
  if (Look.FlatMenu) {
    // The frame belongs to the whole menu window, found through the item's canvas, and is drawn
    // again with each item. Without a window behind the canvas it is left out.
    if (HWND wnd = WindowFromDC(&Canvas))
      DrawFlatMenuFrame(wnd, clBlack,
                        file ? Look.FileTheme->GetColor(kMenuFormColor)
                             : GetBuiltinThemeColor(effective, 15));
  }
  if (Item->IsLine()) {
    if (mac) {
      StretchMenuRows(Canvas, R, "MACOS_MENU_BAR", 12);
      return;
    }
    FillBarAndBackground(Look, Canvas, R);
    Canvas.GetPen().SetStyle(psSolid);
    Canvas.GetPen().SetWidth(1);
    Canvas.GetPen().SetColor(Look.SeparatorColor);
    // The line keeps clear of the side bar: in a rectangle from 0 to 200 with a bar of 26 it runs
    // from 30 to 198, or from 2 to 170 right to left. Two pixels down is the middle row of a
    // separator 5 high.
    if (Look.RightToLeft) {
      Canvas.MoveTo(R.Left + 2, R.Top + 2);
      Canvas.LineTo(R.Right - Look.BarWidth - 4, R.Top + 2);
    } else {
      Canvas.MoveTo(R.Left + Look.BarWidth + 4, R.Top + 2);
      Canvas.LineTo(R.Right - 2, R.Top + 2);
    }
    return;
  }
  const bool enabled = Item->Enabled();
  // A disabled item under the pointer gets the ordinary background, and its text stays grey.
  if (Selected && enabled) {
    if (mac) {
      StretchMenuRows(Canvas, R, "MACOS_MENU_SELECT", 20);
    } else {
      Canvas.GetBrush().SetStyle(bsSolid);
      Canvas.GetBrush().SetColor(Look.SelectedColor);
      Canvas.FillRect(R);
      Canvas.GetBrush().SetColor(Look.SelectedBorderColor);
      Canvas.FrameRect(R);
    }
  } else if (mac) {
    StretchMenuRows(Canvas, R, "MACOS_MENU_BAR", 20);
  } else {
    FillBarAndBackground(Look, Canvas, R);
  }
  SetItemFont(Look, Canvas);
  TFont f = Canvas.GetFont();
  // Set after SetItemFont, because the system font arrives with the menu-text colour.
  f.SetColor(!enabled ? static_cast<TColor>(0x808080)
             : Selected ? Look.SelectedFontColor
                        : Look.FontColor);
  if (Item->Default()) f.SetStyle(f.GetStyle() | fsBold);
  Canvas.SetFont(f);
  // A clear brush lets the text keep the bar, gradient or selection painted beneath it.
  Canvas.GetBrush().SetStyle(bsClear);
  TRect text = R;
  if (Look.RightToLeft) {
    text.Left = R.Left + Look.BarWidth;
    text.Right = R.Right - 4;
    Canvas.DrawText(Item->Caption(), text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  } else {
    text.Left = R.Left + Look.BarWidth + 4;
    Canvas.DrawText(Item->Caption(), text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  const std::string shortcut = ShortCutToText(Item->ShortCut());
  // DT_NOPREFIX, which the captions do without, shows an ampersand in the short-cut text as it is
  // instead of underlining the next character.
  if (!shortcut.empty()) {
    TRect sc = R;
    if (Look.RightToLeft)
      sc.Left = R.Left + Look.BarWidth + 4;
    else
      sc.Left = R.Right - Canvas.TextWidth(shortcut) - 16;
    Canvas.DrawText(shortcut, sc, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  }
  const int x = Look.RightToLeft ? R.Right - 20 : R.Left + 4;
  // An index of -1 or past the end of the list counts as no image; a checked item then shows the
  // check mark.
  const bool image =
      Images && Item->ImageIndex() != -1 && Item->ImageIndex() < Images->GetCount();
  // A checked item with an image gets a box behind the image in place of the check mark: a black
  // frame 19 pixels square around a fill of 17. The image has to be drawn afterwards, or the fill
  // would cover it.
  if (Item->Checked()) {
    if (image) {
      Canvas.GetBrush().SetStyle(bsSolid);
      Canvas.GetBrush().SetColor(clBlack);
      Canvas.FrameRect(TRect{x - 2, R.Top + 1, x + 17, R.Top + 20});
      Canvas.GetBrush().SetColor(Look.SelectedColor);
      Canvas.FillRect(TRect{x - 1, R.Top + 2, x + 16, R.Top + 19});
    } else {
      DrawCheckMark(Canvas, x, R.Top + 3, enabled);
    }
  }
  if (image) Images->Draw(Canvas, x, R.Top + 3, Item->ImageIndex(), enabled);
}

// Replaces the handlers the items had before. Hooking an item again only sets the same two events
// anew, so repeated calls do no harm.
void HookMenuItems(TMenuItem* Item, const TMenuMeasureItemEvent& Measure,
                   const TMenuDrawItemEvent& Draw) {
  if (!Item) return;
  Item->OnMeasureItem = Measure;
  Item->OnDrawItem = Draw;
  for (int i = 0; i < Item->Count(); ++i) HookMenuItems(Item->Items(i), Measure, Draw);
}

void SetSystemMenuFont(TFont& Font) {
  Font = MenuFont();
  Font.SetColor(clMenuText);
}

void DrawFlatMenuFrame(HWND MenuWindow, TColor FrameColor, TColor EdgeColor) {
  if (!IsWindow(MenuWindow)) return;
  HDC dc = GetWindowDC(MenuWindow);
  if (!dc) return;
  const TRect s = GetWindowRect(MenuWindow);
  // A window's device context has its origin at the window's own corner, so only the size of the
  // screen rectangle is used.
  const int L = 0, T = 0, R = s.Width(), B = s.Height();
  dc->GetBrush().SetStyle(bsSolid);
  dc->GetBrush().SetColor(FrameColor);
  dc->FrameRect(TRect{L, T + 1, R - 1, B - 1});
  dc->GetBrush().SetColor(clWhite);
  dc->FrameRect(TRect{L + 1, T + 2, R - 2, B - 2});
  dc->GetPen().SetStyle(psSolid);
  dc->GetPen().SetColor(EdgeColor);
  // In a window of 100 by 80 the black frame covers columns 0 to 98 and rows 1 to 78. The edge
  // line takes what is left around it: row 79, column 99 and, on the way back, row 0.
  dc->MoveTo(L, B - 1);
  dc->LineTo(R - 1, B - 1);
  dc->LineTo(R - 1, T);
  dc->LineTo(R, T);
  dc->LineTo(L, T);
  ReleaseDC(MenuWindow, dc);
}

// --- TscPopupMenu ------------------------------------------------------------------

TscPopupMenu::TscPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) {
  RegisterSkinControlClasses();
  look_.UIStyle = GetFormUIStyle(AOwner);
  // Replaces the defaults of the struct, such as its side bar width of 0, with those of the form's
  // style.
  ApplyMenuLook(look_, look_.UIStyle, nullptr);
  SetOwnerDraw(true);
}

TscPopupMenu::~TscPopupMenu() = default;

void TscPopupMenu::SetUIStyle(TscUIStyle Value) { ApplyMenuLook(look_, Value, look_.FileTheme); }

void TscPopupMenu::SetFileTheme(TscFileTheme* Value) {
  // Asks to be told when the theme is freed, so that Notification can drop the pointer. A notice
  // from a theme set earlier changes nothing, since only the current one is compared.
  if (Value) Value->FreeNotification(this);
  ApplyMenuLook(look_, look_.UIStyle, Value);
}

void TscPopupMenu::SetMenuItemHeight(int Value) {
  // The test is made on the effective style that UsesFileTheme reports, not on the stored one
  // alone.
  TscUIStyle effective = look_.UIStyle;
  TscFileTheme::UsesFileTheme(look_.FileTheme, look_.UIStyle, effective);
  if (effective != MacOS) look_.MenuItemHeight = Value;
}

void TscPopupMenu::SetSeparatorHeight(int Value) {
  TscUIStyle effective = look_.UIStyle;
  TscFileTheme::UsesFileTheme(look_.FileTheme, look_.UIStyle, effective);
  if (effective != MacOS) look_.SeparatorHeight = Value;
}

void TscPopupMenu::HookItems() {
  for (int i = 0; i < Items()->Count(); ++i)
    HookMenuItems(
        Items()->Items(i),
        [this](TObject* Sender, TCanvas* C, int& W, int& H) {
          MeasureSkinMenuItem(look_, static_cast<TMenuItem*>(Sender), *C, W, H);
        },
        [this](TObject* Sender, TCanvas* C, TRect R, bool Selected) {
          DrawSkinMenuItem(look_, static_cast<TMenuItem*>(Sender), *C, R, Selected, Images());
        });
}

void TscPopupMenu::Popup(int X, int Y) {
  // Has to come before the inherited call, which shows the menu: items added since the last time
  // would otherwise not be drawn in the look.
  HookItems();
  TPopupMenu::Popup(X, Y);
}

void TscPopupMenu::Loaded() {
  TPopupMenu::Loaded();
  HookItems();
}

void TscPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TPopupMenu::Notification(AComponent, Operation);
  // Drops the pointer to the theme being freed and falls back to the built-in DeepBlue, so later
  // drawing doesn't reach into it.
  if (Operation == opRemove && AComponent == look_.FileTheme) ApplyMenuLook(look_, DeepBlue, nullptr);
}

// --- TscMainMenu -------------------------------------------------------------------

TscMainMenu::TscMainMenu(TComponent* AOwner) : TMainMenu(AOwner) {
  RegisterSkinControlClasses();
  look_.UIStyle = GetFormUIStyle(AOwner);
  ApplyMenuLook(look_, look_.UIStyle, nullptr);
  SetOwnerDraw(true);
  // The skinned form shows the menu in a bar of its own: the form's native
  // bar stays empty.
  if (auto* form = dynamic_cast<TForm*>(AOwner); form && form->Menu() == this)
    form->SetMenu(nullptr);
}

TscMainMenu::~TscMainMenu() = default;

void TscMainMenu::SetUIStyle(TscUIStyle Value) { ApplyMenuLook(look_, Value, look_.FileTheme); }

void TscMainMenu::SetFileTheme(TscFileTheme* Value) {
  if (Value) Value->FreeNotification(this);
  ApplyMenuLook(look_, look_.UIStyle, Value);
}

void TscMainMenu::SetSeparatorHeight(int Value) {
  TscUIStyle effective = look_.UIStyle;
  TscFileTheme::UsesFileTheme(look_.FileTheme, look_.UIStyle, effective);
  if (effective != MacOS) look_.SeparatorHeight = Value;
}

void TscMainMenu::SetUserImages(TImageList* Value) {
  // Kept beside the inherited image list because the draw handler uses this one: images come only
  // from a list given here.
  userImages_ = Value;
  SetImages(Value);
}

void TscMainMenu::HookItems() {
  // Setting the events may itself report a menu change; MenuChanged returns while the flag is set,
  // so hooking cannot start itself again.
  hooking_ = true;
  for (int i = 0; i < Items()->Count(); ++i)
    HookMenuItems(
        Items()->Items(i),
        [this](TObject* Sender, TCanvas* C, int& W, int& H) {
          MeasureSkinMenuItem(look_, static_cast<TMenuItem*>(Sender), *C, W, H);
        },
        [this](TObject* Sender, TCanvas* C, TRect R, bool Selected) {
          DrawSkinMenuItem(look_, static_cast<TMenuItem*>(Sender), *C, R, Selected, userImages_);
        });
  hooking_ = false;
}

void TscMainMenu::Loaded() {
  TMainMenu::Loaded();
  // The items are hooked before the form rebuilds its bar from them.
  HookItems();
  if (skinForm_) skinForm_->RebuildMenuBar();
}

void TscMainMenu::MenuChanged() {
  TMainMenu::MenuChanged();
  if (hooking_) return;
  // Items added at run time are drawn by the menu too.
  HookItems();
  if (skinForm_) skinForm_->UpdateMenuBarButtons();
}

void TscMainMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMainMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == look_.FileTheme) ApplyMenuLook(look_, DeepBlue, nullptr);
}

void TscMainMenu::SetUseSystemFont(bool Value) {
  look_.UseSystemFont = Value;
  // The items pick up the new font when next measured and drawn, but the form's menu bar has a
  // font of its own and must be told.
  if (skinForm_) skinForm_->UpdateMenuBarFont();
}
