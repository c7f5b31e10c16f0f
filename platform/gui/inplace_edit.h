#pragma once
// `TInplaceEdit`: the edit a grid shows over its current cell. It has no
// border and takes the grid's font. Keys that move between cells (Up, Down,
// Page Up/Down, Tab, Enter, Esc, F2, Insert, Ctrl+Delete, Ctrl+Home/End,
// and Left/Right at the ends of the text) go to the grid; every change of
// the text is first allowed by the grid (CanEditModify, and for a typed
// character CanEditAcceptKey), and the grid is told of each change the
// user makes.
//
// Thread rule: user-interface thread only.

#include "platform/gui/custom_edit.h"

class TCustomGrid;

class TInplaceEdit : public TCustomEdit {
 public:
  // The editor of `Grid`, which owns it and is its parent.
  explicit TInplaceEdit(TCustomGrid* Grid);

  TCustomGrid* Grid() const { return grid_; }

 protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Change() override;

 private:
  // Whether the key belongs to the grid rather than to the text.
  bool IsGridKey(std::uint16_t Key, TShiftState Shift) const;

  TCustomGrid* grid_;
};
