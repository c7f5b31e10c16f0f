// The address book list of the output form, on the headless screen: shown
// with the customer's entry chosen, sorted by a header's column, an entry
// chosen by a double click, an entry forgotten from the file, nothing
// shown for an empty book, and the list closed as a drop-down list closes.
// The picture goes to the artifacts.

#include "app/address_book_list.h"

#include <gtest/gtest.h>

#include "app/address_book.h"
#include "platform/gui/application.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/button.h"
#include "platform/gui/form.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/list_box.h"
#include "platform/gui/window_system.h"
#include "tests/export/external_tools.h"

TEST(AddressBookList, ShowsSortsChoosesAndForgetsEntries) {
  auto* app = new TApplication(nullptr);
  app->Initialize();
  TForm* form = nullptr;
  app->CreateForm(form);
  form->SetBounds(10, 10, 460, 260);
  form->SetCaption("Tervan05 tisk - náhled výstupu");
  auto* book = new TAddressBookList(form);
  book->SetParent(form);
  book->SetLeft(20);
  book->SetTop(30);
  ScratchDir dir;
  book->FileName = dir.Path() + "emailadr.txt";
  std::string chosen;
  book->OnChoose = [&](const std::string& a) { chosen = a; };
  form->Show();

  EXPECT_FALSE(book->Toggle("Osiva Brno")) << "an empty book shows nothing";
  EXPECT_FALSE(book->Visible());

  SaveAddressBook(book->FileName, {"zdenek@osiva.cz;Osiva Brno;Osiva Brno",
                                   "jana@firma.cz;AGRO Čechy a.s.;AGRO Čechy a.s.",
                                   "petr@osiva.cz;Osiva Brno;Osiva Brno"});
  ASSERT_TRUE(book->Toggle("Osiva Brno"));
  EXPECT_TRUE(book->Visible());
  TListBox* list = book->List();
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Items()->Strings(list->ItemIndex()), "zdenek@osiva.cz;Osiva Brno;Osiva Brno")
      << "the customer's last entry";
  app->ProcessMessages();
  FlushWindows();
  dynamic_cast<THeadlessBackend&>(GetScreenBackend())
      .Capture()
      .SaveToFile(ArtifactDir() + "address_book.png");

  book->SortByColumn(1);  // firm, identification, e-mail
  EXPECT_EQ(list->Items()->Strings(0), "jana@firma.cz;AGRO Čechy a.s.;AGRO Čechy a.s.");
  EXPECT_EQ(list->Items()->Strings(1), "petr@osiva.cz;Osiva Brno;Osiva Brno");
  book->SortByColumn(0);
  EXPECT_EQ(list->Items()->Strings(2), "zdenek@osiva.cz;Osiva Brno;Osiva Brno");

  list->SetItemIndex(1);
  book->ForgetChosen();
  EXPECT_EQ(LoadAddressBook(book->FileName),
            (std::vector<std::string>{"jana@firma.cz;AGRO Čechy a.s.;AGRO Čechy a.s.",
                                      "zdenek@osiva.cz;Osiva Brno;Osiva Brno"}));

  list->SetItemIndex(0);
  book->ChooseEntry();
  EXPECT_EQ(chosen, "jana@firma.cz");
  EXPECT_FALSE(book->Visible());
  EXPECT_EQ(list->Count(), 0) << "emptied when hidden";

  ASSERT_TRUE(book->Toggle("Nikdo"));
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_FALSE(book->Toggle("Nikdo")) << "a second press closes it";
  EXPECT_FALSE(book->Visible());
  delete app;
}

// Esc in the list closes it, as does a press anywhere outside it; a press in
// it keeps it, and a press on its button is left to the button's click
// (which closes it, and it stays closed).
TEST(AddressBookList, ClosesOnEscapeAndOnAPressElsewhere) {
  auto* app = new TApplication(nullptr);
  app->Initialize();
  TForm* form = nullptr;
  app->CreateForm(form);
  form->SetBounds(10, 10, 460, 260);
  auto* opener = new TButton(form);
  opener->SetParent(form);
  opener->SetBounds(200, 4, 24, 22);
  auto* book = new TAddressBookList(form);
  book->SetParent(form);
  book->SetBounds(8, 30, book->Width(), 120);
  book->Opener = opener;
  opener->OnClick = [book](TObject*) { book->Toggle(""); };
  ScratchDir dir;
  book->FileName = dir.Path() + "emailadr.txt";
  SaveAddressBook(book->FileName, {"zdenek@osiva.cz;Osiva Brno;Osiva Brno",
                                   "jana@firma.cz;AGRO Čechy a.s.;AGRO Čechy a.s."});
  form->Show();
  app->ProcessMessages();
  const auto click = [&](TControl* on, int x, int y) {
    const TPoint at = on->ClientToScreen({x, y});
    InputMouse(at, WM_LBUTTONDOWN);
    InputMouse(at, WM_LBUTTONUP);
    app->ProcessMessages();
  };

  ASSERT_TRUE(book->Toggle(""));
  InputKey(VK_ESCAPE, true);
  InputKey(VK_ESCAPE, false);
  app->ProcessMessages();
  EXPECT_FALSE(book->Visible()) << "Esc";

  ASSERT_TRUE(book->Toggle(""));
  click(book->List(), 20, 20);
  EXPECT_TRUE(book->Visible()) << "a press in the list";
  click(form, 400, 200);
  EXPECT_FALSE(book->Visible()) << "a press elsewhere on the form";

  click(opener, 5, 5);
  EXPECT_TRUE(book->Visible()) << "the button opens it";
  click(opener, 5, 5);
  EXPECT_FALSE(book->Visible()) << "the button closes it again";
  delete app;
}
