#pragma once
// `TscMemo`: the platform's memo with the flat skinned border and up to two
// skinned scroll bars (`TscScrollBar`, sibling controls) laid over its
// right and bottom edges. Attaching a skinned bar switches on the memo's
// own bar of that direction, which the skinned one covers and follows;
// when the own bar has nothing to scroll, the skinned bar stays visible,
// disabled and without a thumb. User-interface thread only.

#include "platform/gui/memo.h"
#include "ui/skin/theme.h"

class TscFileTheme;
class TscScrollBar;

class TscMemo : public TCustomMemo {
 public:
  explicit TscMemo(TComponent* AOwner);
  ~TscMemo() override;

  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);

  TscScrollBar* VScrollBar() const { return vBar_; }
  void SetVScrollBar(TscScrollBar* Value);
  TscScrollBar* HScrollBar() const { return hBar_; }
  void SetHScrollBar(TscScrollBar* Value);
  // The memo's own bars follow the attached skinned bars (ssBoth,
  // ssVertical, ssHorizontal, ssNone).
  void SyncScrollBars();
  void UpdateScrollBars();
  void PlaceScrollBars();

 protected:
  void WndProc(TMessage& Message) override;
  // Text set before the window existed: the bars follow it once it does.
  void CreateWnd() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void Attach(TscScrollBar*& Slot, TscScrollBar* Value, bool Vertical);
  void SyncBar(TscScrollBar* Bar, bool Vertical);
  void BarChanged(bool Vertical);

  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  TColor borderColor_ = clBlack;
  TscScrollBar* vBar_ = nullptr;
  TscScrollBar* hBar_ = nullptr;
  bool synchronising_ = false;
  bool applying_ = false;
  bool leftDown_ = false;
};
