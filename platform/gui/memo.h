#pragma once
// `TCustomMemo`: the multi-line edit. Lines shows the text as lines (joined
// with CR LF); WordWrap breaks long lines at the window's width;
// ScrollBars gives the window its native scroll bars (shown disabled when
// there is nothing to scroll); WantReturns lets Enter break a line (else
// Enter goes to the form's default button), WantTabs lets Tab type a tab
// (else Tab moves the focus). `TMemo` publishes it.

#include <memory>

#include "platform/gui/custom_edit.h"
#include "platform/rtl/string_list.h"

class TCustomMemo : public TCustomEdit {
 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  TStrings* Lines() const { return lines_.get(); }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle Value);
  TAlignment Alignment() const { return EditAlignment(); }
  void SetAlignment(TAlignment Value) { SetEditAlignment(Value); }
  using TCustomEdit::SetWantReturns;
  using TCustomEdit::SetWantTabs;
  using TCustomEdit::SetWordWrap;
  using TCustomEdit::WantReturns;
  using TCustomEdit::WantTabs;
  using TCustomEdit::WordWrap;

 protected:
  DWORD ScrollBarStyles() const override;

 private:
  class TMemoStrings;
  std::unique_ptr<TStrings> lines_;
  TScrollStyle scrollBars_ = ssNone;
};

class TMemo : public TCustomMemo {
 public:
  using TCustomMemo::TCustomMemo;
};
