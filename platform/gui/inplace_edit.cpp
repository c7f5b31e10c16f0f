#include "platform/gui/inplace_edit.h"

#include "platform/gui/custom_grid.h"
#include "platform/rtl/format_settings.h"

namespace {

constexpr int kKeyF2 = VK_F1 + 1;

}  // namespace

TInplaceEdit::TInplaceEdit(TCustomGrid* Grid) : TCustomEdit(Grid), grid_(Grid) {
  SetBorderStyle(bsNone);
  SetAutoSize(false);
  SetTabStop(false);
  SetVisible(false);
  SetParent(Grid);
}

bool TInplaceEdit::IsGridKey(std::uint16_t Key, TShiftState Shift) const {
  bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
    case kKeyF2:
      return true;
    case VK_TAB:
      return !ctrl;  // Ctrl+Tab leaves the grid
    case VK_INSERT:
      return !ctrl && !Shift.Contains(ssShift);
    case VK_DELETE:
      return ctrl;
    case VK_HOME:
    case VK_END:
      return ctrl;
    case VK_LEFT:
      // At the start of the text the caret leaves for the previous cell.
      return !ctrl && SelLength() == 0 && SelStart() == 0;
    case VK_RIGHT:
      return !ctrl && SelLength() == 0 && SelStart() == static_cast<int>(GetText().size());
    default:
      return false;
  }
}

void TInplaceEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  if (Key == 0) return;
  if (IsGridKey(Key, Shift)) {
    grid_->KeyDown(Key, Shift);
    Key = 0;
    return;
  }
  // Deleting changes the text: the grid must allow it first.
  if (Key == VK_DELETE && !ReadOnly() && !grid_->CanEditModify()) Key = 0;
}

void TInplaceEdit::KeyPress(char& Key) {
  TCustomEdit::KeyPress(Key);
  auto u = static_cast<unsigned char>(Key);
  if (Key == '\r') {
    grid_->KeyPress(Key);
    Key = 0;
  } else if (Key == '\t' || Key == 27) {
    Key = 0;  // handled as keys by the grid
  } else if (u >= 32 || Key == '\b') {
    // Either decimal mark is the decimal separator where the cell takes
    // only that one (a number typed the local way).
    const char separator = FormatSettings.DecimalSeparator;
    if ((Key == ',' || Key == '.') && !grid_->CanEditAcceptKey(Key) &&
        grid_->CanEditAcceptKey(separator))
      Key = separator;
    if (u >= 32 && !grid_->CanEditAcceptKey(Key)) {
      MessageBeep(0);
      Key = 0;
    } else if (!grid_->CanEditModify()) {
      Key = 0;
    }
  }
}

void TInplaceEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      if (!grid_->CanEditModify()) return;
      break;
    case WM_GETDLGCODE:
      TCustomEdit::WndProc(Message);
      // Enter and Esc belong to the grid while the editor is open.
      Message.Result |= DLGC_WANTARROWS;
      if (grid_->GridOptions().Contains(goTabs) && GetKeyState(VK_CONTROL) >= 0)
        Message.Result |= DLGC_WANTTAB;
      if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)
        Message.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_KILLFOCUS: {
      auto to = static_cast<HWND>(Message.WParam);
      TCustomEdit::WndProc(Message);
      grid_->FocusLost(to);
      return;
    }
    default:
      break;
  }
  TCustomEdit::WndProc(Message);
}

void TInplaceEdit::Change() {
  TCustomEdit::Change();
  // Text set by the grid is not the user's change.
  if (Modified()) grid_->EditorTextChanged();
}
