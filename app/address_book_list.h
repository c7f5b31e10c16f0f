#pragma once
// The address book as the output form shows it (its "historie vepsaných
// adres" button): a list of the book's entries in three columns under a
// header, "e-mail" (113 pixels), "firma" (210) and "ičo/stř." (65); a click
// on a header sorts by that column first; a double click hands the
// entry's address to the form and closes the list; its menu removes the
// chosen entry from the book file or closes the list. It holds a copy of
// the file's lines only while it is shown.
//
// The form places it (hidden) and calls Toggle from its button and
// CloseList when the address field gets the focus. Like any drop-down
// list, it also closes on Esc and on a press anywhere outside it (but on
// its button, whose click closes it).
//
// User-interface thread only.

#include <functional>
#include <string>

#include "platform/gui/custom_panel.h"

class TListBox;
class TPopupMenu;
class TAddressBookHeader;

class TAddressBookList : public TCustomPanel {
 public:
  explicit TAddressBookList(TComponent* AOwner);
  ~TAddressBookList() override;

  // The book file ("" : AddressBookFileName()).
  std::string FileName;
  // Called with column 0 of the entry chosen by a double click.
  std::function<void(const std::string& Address)> OnChoose;
  // The button whose click opens and closes the list: a press on it is
  // left to that click.
  TControl* Opener = nullptr;

  // Shown: closes the list. Hidden: loads the book; with entries it is
  // shown with the last entry of the customer chosen and gets the focus;
  // an empty or missing book shows nothing. True when it is shown after.
  bool Toggle(const std::string& Customer);
  // Hides the list and empties it.
  void CloseList();
  // Sorts the entries by the columns from `First` on: 0 gives 0, 1, 2;
  // 1 gives 1, 2, 0; 2 gives 2, 1, 0.
  void SortByColumn(int First);
  // Removes the chosen entry from the list and writes the list to the book
  // file (nothing without a chosen entry).
  void ForgetChosen();
  // Column 0 of the chosen entry to OnChoose, then the list is closed.
  void ChooseEntry();

  TListBox* List() const { return list_; }
  TPopupMenu* Menu() const { return menu_; }

  static constexpr int kColumnWidths[3] = {113, 210, 65};

 private:
  void DrawEntry(int Index, TRect Rect, bool Chosen);
  // While shown: a press of a mouse button outside the list and its opener
  // closes it.
  void WatchPresses(bool On);
  bool Outside(const MSG& Press);

  TAddressBookHeader* header_ = nullptr;
  TListBox* list_ = nullptr;
  TPopupMenu* menu_ = nullptr;
  int pressWatch_ = 0;  // the application's message handler, 0: none
};
