#pragma once
// `TscTitleBar`: the caption bar of a skinned form. It draws the caption
// from picture sections (left, right, a stretched client part and
// optionally a part sized to the caption), draws its buttons (control box
// or application icon, close, maximise or restore, minimise, help, custom)
// in their normal, mouse-on and pressed pictures, shortens the caption with
// "..." to the room between the buttons, moves the form when pressed
// elsewhere, maximises or restores on a double click, and offers a small
// system menu (minimise, maximise/restore, close). Pictures and positions
// come from the built-in look or from a skin file. User-interface thread
// only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/custom_panel.h"
#include "ui/skin/skin_menu.h"
#include "ui/skin/theme.h"

class TForm;
class TscFileTheme;
class TscTitleBar;

enum TscTitleBarBtnType { scMax, scMin, scClose, scHelp, scControlBox, scCustom };
// Scoped: the side channel has its own scLeft and scRight.
enum class TscTitleBarAlign { scLeft, scRight, scClient };

using TscTitleBarButtonClickEvent = std::function<void(TObject* Sender, int ButtonIndex)>;
using TscTitleBarButtonClickEvent2 = std::function<void(TObject* Sender, bool& Allow)>;

// The frame-width query a title bar or a skinned dialog sends to its form.
constexpr UINT kSkinFrameWidthQuery = 9923;

class TscTitleBarButton {
 public:
  explicit TscTitleBarButton(TscTitleBar* Bar);

  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscTitleBarBtnType ButtonType() const { return type_; }
  // A second control box is refused with an error box.
  void SetButtonType(TscTitleBarBtnType Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  int Top() const { return top_; }
  void SetTop(int Value);
  TPopupMenu* ControlBoxMenu() const { return controlBoxMenu_; }
  void SetControlBoxMenu(TPopupMenu* Value) { controlBoxMenu_ = Value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  TBitmap& PicNormal() { return normal_; }
  TBitmap& PicMouseOn() { return mouseOn_; }
  TBitmap& PicMouseDown() { return mouseDown_; }
  // Drawn and clickable only with all three pictures.
  bool HasPictures() const { return !normal_.Empty() && !mouseOn_.Empty() && !mouseDown_.Empty(); }

  // What pressing the button does (maximise or restore, minimise, close,
  // the control box's menu).
  void DoAction();
  void UpdatePictures();
  // Maximise or restore pictures as the form is maximised or not.
  void UpdateMaxPicture();
  void Assign(const TscTitleBarButton& Source);

 private:
  friend class TscTitleBar;
  void SetStrip(int First);
  TscTitleBar* bar_;
  TscUIStyle uiStyle_ = DeepBlue;
  TscTitleBarBtnType type_ = scCustom;
  bool transparent_ = false;
  int top_ = 2;
  TPopupMenu* controlBoxMenu_ = nullptr;
  bool visible_ = true;
  TBitmap normal_, mouseOn_, mouseDown_;
};

class TscTitleBarSection {
 public:
  explicit TscTitleBarSection(TscTitleBar* Bar) : bar_(Bar) {}
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  int Width() const { return width_; }
  void SetWidth(int Value);
  TscTitleBarAlign Align() const { return align_; }
  // A second client section is refused with an error box.
  void SetAlign(TscTitleBarAlign Value);
  const TBitmap& Picture() const { return picture_; }
  void SetPicture(const TBitmap& Value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  bool CapSec() const { return capSec_; }
  void SetCapSec(bool Value);
  void Assign(const TscTitleBarSection& Source);

 private:
  friend class TscTitleBar;
  TscTitleBar* bar_;
  bool autoSize_ = false;
  int width_ = 10;
  TscTitleBarAlign align_ = TscTitleBarAlign::scLeft;
  TBitmap picture_;
  bool stretch_ = false;
  bool capSec_ = false;
};

// The system menu of a title bar.
class TscTitleBarPopupMenu : public TscPopupMenu {
 public:
  TscTitleBarPopupMenu(TComponent* AOwner, TscTitleBar* Bar);
  // Enables the items whose buttons are shown, then pops up.
  void Popup(int X, int Y) override;
  TMenuItem* MinimizeItem() const { return minimize_; }
  TMenuItem* MaximizeItem() const { return maximize_; }
  TMenuItem* CloseItem() const { return close_; }

 private:
  TscTitleBar* bar_;
  TMenuItem* minimize_;
  TMenuItem* maximize_;
  TMenuItem* close_;
};

class TscTitleBar : public TCustomPanel {
 public:
  explicit TscTitleBar(TComponent* AOwner);
  ~TscTitleBar() override;

  bool Custom() const { return custom_; }
  void SetCustom(bool Value) { custom_ = Value; }
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  int ButtonInterval() const { return buttonInterval_; }
  void SetButtonInterval(int Value);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  TFont& Font() { return font_; }
  void SetFont(const TFont& Value);
  bool FormActive() const { return formActive_; }
  void SetFormActive(bool Value);
  int LeftBtnXOffset() const { return leftOffset_; }
  void SetLeftBtnXOffset(int Value);
  int RightBtnXOffset() const { return rightOffset_; }
  void SetRightBtnXOffset(int Value);
  bool DrawAppIcon() const { return drawAppIcon_; }
  void SetDrawAppIcon(bool Value);
  int RoundCorner() const { return roundCorner_; }
  void SetRoundCorner(int Value) { roundCorner_ = Value; }
  int RoundCornerBottom() const { return roundCornerBottom_; }
  void SetRoundCornerBottom(int Value) { roundCornerBottom_ = Value; }
  TColor InactiveCaptionColor() const { return inactiveCaptionColor_; }
  void SetInactiveCaptionColor(TColor Value);

  // The sections and buttons (owned; the collection's order).
  int SectionCount() const { return static_cast<int>(sections_.size()); }
  TscTitleBarSection* Sections(int Index) const { return sections_.at(Index).get(); }
  TscTitleBarSection* AddSection();
  void ClearSections();
  void AssignSections(const TscTitleBar& Source);
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TscTitleBarButton* Buttons(int Index) const { return buttons_.at(Index).get(); }
  TscTitleBarButton* AddButton(TscTitleBarBtnType Type);
  void ClearButtons();
  void AssignButtons(const TscTitleBar& Source);

  // -1: the full title image; -2: the title image over the skin's form
  // colour; 0 and above: the picture of that section (more than 2
  // sections only). Null when there is none.
  const TBitmap* GetSectionImage(int Index) const;
  bool HasStandardSections() const { return SectionCount() == 3 || SectionCount() == 5; }
  // The bar's parent is a skinned form.
  bool IsOnSkinnedForm() const;
  void PaintNow();
  void UpdateMaxButtons();
  TscTitleBarPopupMenu* SystemMenu() const { return systemMenu_; }
  // The form the bar sits on (null when none).
  TForm* ParentForm() const;

  // What the last paint laid out: each button's rectangle (bar
  // coordinates; empty for a button not drawn), the hot button (-1: none)
  // and the caption as drawn.
  const std::vector<TRect>& ButtonRects() const { return buttonRects_; }
  int HotButton() const { return hot_; }
  const std::string& DrawnCaption() const { return drawnCaption_; }
  int ButtonTop() const { return buttonTop_; }
  // The hot button of the point (bar coordinates) by the last layout.
  int ButtonAt(TPoint Point) const;

  TscTitleBarButtonClickEvent OnCustomBtnsClick;
  TscTitleBarButtonClickEvent OnHelpBtnClick;
  TscTitleBarButtonClickEvent2 OnMinClick;
  TscTitleBarButtonClickEvent2 OnMaxClick;

  // Runs the press, release and double click as the mouse would (bar
  // coordinates; tests and the form's own handling use it).
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;

 protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DrawSections(TBitmap& Bitmap);
  virtual void DrawButtonsAndCaption(TBitmap& Bitmap);

 private:
  friend class TscTitleBarButton;
  friend class TscTitleBarSection;
  void ApplyBuiltinLayout(TscUIStyle Look);
  void ApplySkinLayout();
  int FrameWidthAnswer() const;
  void Changed();

  bool custom_ = false;
  TscFileTheme* fileTheme_ = nullptr;
  TscUIStyle uiStyle_ = DeepBlue;
  bool autoSize_ = false;
  int buttonInterval_ = 0;
  std::string caption_;
  TFont font_;
  bool formActive_ = true;
  int leftOffset_ = 0;
  int rightOffset_ = 0;
  bool drawAppIcon_ = true;
  int roundCorner_ = 0;
  int roundCornerBottom_ = 0;
  TColor inactiveCaptionColor_ = clInactiveCaption;
  std::vector<std::unique_ptr<TscTitleBarSection>> sections_;
  std::vector<std::unique_ptr<TscTitleBarButton>> buttons_;
  TscTitleBarPopupMenu* systemMenu_ = nullptr;
  TBitmap fullTitle_{0, 0, pf24bit};
  TBitmap titleOverForm_{0, 0, pf24bit};
  bool fiveSections_ = false;
  std::string shortCaption_;
  TColor skinFormColor_ = clBtnFace;
  TColor skinTransColor_ = static_cast<TColor>(0xFF00FF);
  int buttonTop_ = 0;
  int iconTop_ = 0;
  int captionTop_ = 0;
  bool mouseDown_ = false;
  int hot_ = -1;
  bool keepFontColor_ = false;
  bool building_ = false;
  std::vector<TRect> buttonRects_;
  std::string drawnCaption_;
  TPoint mouse_{-10000, -10000};
};
