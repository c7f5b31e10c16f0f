#pragma once
// `TscCheckBox`: a two-state check mark from the look's check-box strip
// beside its caption, painted off screen in one pass, optionally over what
// its parent shows. `TscRadioButton`: the same with the look's radio strip
// and mutual exclusion among the radio buttons of its parent with the same
// GroupIndex. OnClick is fired by a change of Checked (by the user or by
// code, not while the form is being read), not by the click itself.
// User-interface thread only.

#include "platform/gui/check_box.h"
#include "platform/gui/custom_control.h"
#include "ui/skin/theme.h"

class TBitmap;
class TscFileTheme;

class TscCheckBox : public TCustomControl {
 public:
  explicit TscCheckBox(TComponent* AOwner);
  ~TscCheckBox() override;

  // Assigning the current value does nothing; a change repaints and calls
  // CheckedChanged.
  bool Checked() const { return checked_; }
  void SetChecked(bool Value);
  // Checked or unchecked; writing any other state unchecks.
  TCheckBoxState State() const { return checked_ ? cbChecked : cbUnchecked; }
  void SetState(TCheckBoxState Value) { SetChecked(Value == cbChecked); }
  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  // Sized from the mark and the caption when painted.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  void SetEnabled(bool Value) override;

  // The mark piece for the current state and look (what Paint draws).
  void GetMarkPicture(TBitmap& Mark) const;
  // The size AutoSize gives: from the mark and the caption in Font.
  TSize AutoSizeExtent() const;

  void Click() override;

 protected:
  // With AutoSize: takes the size AutoSizeExtent gives.
  void ApplyAutoSize();
  virtual bool ShowsFocus() const;
  virtual bool MarkTransparent() const { return false; }
  virtual int BuiltinMarkItem() const { return 3; }
  virtual int SkinMarkItem() const { return 16; }
  // After Checked changed: OnClick unless the form is being read.
  virtual void CheckedChanged();
  virtual void BeforeToggle() {}
  virtual void Toggle();
  virtual bool KeyClicks() const { return true; }

  void Paint() override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool checked_ = false;
  TscUIStyle uiStyle_ = DeepBlue;
  bool autoSize_ = true;
  bool transparent_ = false;
  TscFileTheme* fileTheme_ = nullptr;
};

class TscRadioButton : public TscCheckBox {
 public:
  explicit TscRadioButton(TComponent* AOwner);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int Value) { groupIndex_ = Value; }

 protected:
  bool MarkTransparent() const override { return true; }
  int BuiltinMarkItem() const override { return 4; }
  int SkinMarkItem() const override { return 18; }
  // Becoming checked unchecks the radio buttons of the parent with the
  // same GroupIndex, then fires OnClick; becoming unchecked fires nothing.
  void CheckedChanged() override;
  void Toggle() override;
  bool KeyClicks() const override { return false; }
  void WndProc(TMessage& Message) override;

 private:
  int groupIndex_ = 0;
};
