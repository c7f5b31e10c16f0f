// The dataset search as a form description holds it: its dataset, its kind
// and its field items, the items read replacing the ones it had, each item
// naming a field of the dataset or none.
#include "util/db_search.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/data/field.h"
#include "platform/gui/form_reader.h"
#include "tests/platform/data/memory_data_set.h"

namespace {

class DbSearchDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDbSearchClasses();
    root_ = std::make_unique<TComponent>(nullptr);
    root_->SetName("Module1");
    data_ = new TMemoryDataSet(root_.get());
    data_->SetName("Data1");
    data_->SetColumns({{"nazev", ftString, 20}, {"cena", ftFloat}});
    data_->AddRow({Variant("Jetel"), Variant(12.5)});
    data_->Open();
  }

  std::unique_ptr<TComponent> root_;
  TMemoryDataSet* data_ = nullptr;
};

TEST_F(DbSearchDescriptionTest, ReadsDataSetKindAndFieldItemsReplacingTheHeldOnes) {
  // Made in code first with an item of its own: the description's items
  // replace it.
  auto* made = new TDBSearch(root_.get());
  made->SetName("fms");
  made->Fields()->AddField("stara");
  ReadFormDescription(root_.get(), R"(Module1 : TComponent {
  fms : TDBSearch {
    DataSet = Data1
    SearchKind = skContext
    Fields = ({ FieldName = "cena" } { FieldName = "chybi" } { FieldName = "NAZEV" })
  }
  fms2 : TDBSearch { }
})");
  auto* search = dynamic_cast<TDBSearch*>(root_->FindComponent("fms"));
  ASSERT_EQ(search, made);
  EXPECT_EQ(search->DataSet(), data_);
  EXPECT_EQ(search->SearchKind(), skContext);
  ASSERT_EQ(search->Fields()->Count(), 3);
  EXPECT_EQ(search->Fields()->Items(0)->FieldName(), "cena");
  EXPECT_EQ(search->Fields()->Items(0)->Field(), data_->FieldByName("cena"));
  EXPECT_EQ(search->Fields()->Items(1)->Field(), nullptr);  // no such field
  EXPECT_EQ(search->Fields()->Items(2)->Field(), data_->FieldByName("nazev"));
  EXPECT_EQ(search->Fields()->GetNamePath(), "fms.Fields");

  // Created from the description: defaults, no dataset, no items.
  auto* other = dynamic_cast<TDBSearch*>(root_->FindComponent("fms2"));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->DataSet(), nullptr);
  EXPECT_EQ(other->SearchKind(), skNormal);
  EXPECT_EQ(other->Fields()->Count(), 0);
  EXPECT_FALSE(other->Execute(nullptr));

  // The dataset freed: the search and its items resolve to nothing.
  delete data_;
  data_ = nullptr;
  EXPECT_EQ(search->DataSet(), nullptr);
  EXPECT_EQ(search->Fields()->Items(0)->Field(), nullptr);
}

TEST_F(DbSearchDescriptionTest, ABadItemPropertyOrKindIsAReadErrorWithItsLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Module1 : TComponent {\n fms : TDBSearch {\n  SearchKind = skWide\n }\n}",
       "Line 3: Property SearchKind"},
      {"Module1 : TComponent {\n fms : TDBSearch {\n  Fields = ({ Width = 3 })\n }\n}",
       "Line 3: Property Width does not exist in TFieldItem"},
  };
  for (const auto& c : cases) {
    TComponent root(nullptr);
    root.SetName("Module1");
    try {
      ReadFormDescription(&root, c.text);
      ADD_FAILURE() << c.text;
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
