/*
 * Turns control messages that reach a graphic control into overridable methods and events, with
 * the base class's handling as the default. WndProc keeps the message in current_ and calls the
 * method that belongs to it; the default methods call Inherited, which passes that same message to
 * TGraphicControl. An override calls Inherited where it wants the base handling and leaves it out
 * where it does not.
 */
#include "util/ex_graphic_control.h"

#include "platform/gui/win_control.h"
#include "util/unit_versions.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kExGraphicControlUnitVersion{"util/ex_graphic_control.cpp", MX_VERSION, "",
                                                    "util"};
const TUnitVersionRegistration kExGraphicControlUnitRegistration(kExGraphicControlUnitVersion);

TExGraphicControl::TExGraphicControl(TComponent* AOwner) : TGraphicControl(AOwner) {}

LRESULT TExGraphicControl::Inherited() {
  // Outside WndProc there is no message to pass on, so a direct call to one of the methods does
  // nothing and gives 0.
  if (!current_) return 0;
  TGraphicControl::WndProc(*current_);
  return current_->Result;
}

void TExGraphicControl::WndProc(TMessage& Message) {
  TMessage* outer = current_;
  current_ = &Message;
  // A handler may cause another message to this control before it returns. The destructor then
  // puts the outer message back, also after an exception, so a later Inherited call acts on the
  // right one.
  struct Restore {
    TMessage*& slot;
    TMessage* value;
    ~Restore() { slot = value; }
  } restore{current_, outer};
  switch (Message.Msg) {
    case CM_DIALOGCHAR: {
      const char ch = static_cast<char>(Message.WParam & 0xFF);
      Message.Result = WantKey(static_cast<unsigned char>(ch), {}, std::string(1, ch)) ? 1 : 0;
      return;
    }
    case CM_FOCUSCHANGED: FocusChanged(); return;
    case CM_PARENTFONTCHANGED: ParentFontChange(); return;
    case CM_PARENTCOLORCHANGED:
      ParentColorChange();
      if (OnParentColorChange) OnParentColorChange(this);
      return;
    case CM_PARENTSHOWHINTCHANGED: ParentShowHintChange(); return;
    case CM_HITTEST:
      // LParam packs x in the low and y in the high 16 bits. The cast to short keeps the sign:
      // 0xFFFB becomes -5, not 65531.
      Message.Result = HitTest(static_cast<short>(Message.LParam & 0xFFFF),
                               static_cast<short>((Message.LParam >> 16) & 0xFFFF));
      return;
    case CM_VISIBLECHANGED: VisibleChange(); return;
    case CM_ENABLEDCHANGED: EnabledChange(); return;
    case CM_COLORCHANGED: ColorChange(); return;
    case CM_FONTCHANGED: FontChange(); return;
    case CM_TEXTCHANGED: TextChange(); return;
    case CM_MOUSEENTER:
      // Set before the method and the event run, so both see the new state.
      mouseOver_ = true;
      MouseEnter();
      if (OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      mouseOver_ = false;
      MouseLeave();
      if (OnMouseLeave) OnMouseLeave(this);
      return;
    case CM_HINTSHOW: {
      auto* info = reinterpret_cast<TExHintInfo*>(Message.LParam);
      if (!info) break;
      if (hintColor_ == clNone) {
        info->HintColor = clInfoBk;  // the application's hint colour
      } else if (hintColor_ == clDefault) {
        // The parent gets the same hint record and may fill in its colour.
        if (Parent()) Parent()->Perform(CM_HINTSHOW, Message.WParam, Message.LParam);
      } else {
        info->HintColor = hintColor_;
      }
      // Comes after the parent's turn, so this control's own window class wins.
      if (!hintWindowClass_.empty()) info->HintWindowClass = hintWindowClass_;
      Message.Result = HintShow(*info);
      return;
    }
    case CM_EXTENSIONQUERY: Message.Result = 1; return;
    default: break;
  }
  TGraphicControl::WndProc(Message);
}

bool TExGraphicControl::WantKey(int, TShiftState, const std::string&) { return Inherited() != 0; }
void TExGraphicControl::FocusChanged() { Inherited(); }
void TExGraphicControl::ParentFontChange() { Inherited(); }
void TExGraphicControl::ParentColorChange() { Inherited(); }
void TExGraphicControl::ParentShowHintChange() { Inherited(); }
LRESULT TExGraphicControl::HitTest(int, int) { return Inherited(); }
void TExGraphicControl::VisibleChange() { Inherited(); }
void TExGraphicControl::EnabledChange() { Inherited(); }
void TExGraphicControl::ColorChange() { Inherited(); }
void TExGraphicControl::FontChange() { Inherited(); }
void TExGraphicControl::TextChange() { Inherited(); }
void TExGraphicControl::MouseEnter() { Inherited(); }
void TExGraphicControl::MouseLeave() { Inherited(); }
LRESULT TExGraphicControl::HintShow(TExHintInfo&) { return Inherited(); }
