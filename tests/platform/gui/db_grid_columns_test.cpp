// The columns of a data grid: made from the fields while none are set up,
// kept once they are, bound to fields by name across reopening, and read
// from a form description with the grid's other properties.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/form_reader.h"
#include "tests/platform/gui/grid_fixture.h"

namespace {

// Adds a view of the columns as the grid lays them out, so a test can compare their order and
// number in one step.
class GridColumns : public GridFixture {
 protected:
  // Starts after the indicator column, if there is one, and gives "?" for a grid column that has
  // no TColumn behind it.
  std::vector<std::string> Shown() {
    std::vector<std::string> names;
    for (int c = grid->IndicatorOffset(); c < grid->ColCount(); ++c)
      names.push_back(grid->ColumnAt(c) ? grid->ColumnAt(c)->FieldName() : "?");
    return names;
  }
};

TEST_F(GridColumns, DefaultColumnsFollowTheFieldsAndCustomOnesStay) {
  EXPECT_EQ(grid->Columns()->State(), csDefault);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"id", "name", "price", "note"}));
  TColumn* name = grid->Columns()->Items(1);
  EXPECT_EQ(name->Title()->Caption(), "name");
  // No caption has been set on the column, so its title must follow the field's label even when
  // that changes after the column was made.
  dataSet->FieldByName("name")->SetDisplayLabel("Odrůda");
  EXPECT_EQ(name->Title()->Caption(), "Odrůda") << "the field's label until one is set";
  EXPECT_EQ(name->Alignment(), taLeftJustify);
  EXPECT_EQ(grid->Columns()->Items(2)->Alignment(), taRightJustify) << "numbers on the right";
  EXPECT_GT(name->Width(), grid->Columns()->Items(0)->Width()) << "20 characters against 10";

  // Closed, a grid of default columns has none; opened, they are back.
  dataSet->Close();
  // The grid still keeps one column when there is nothing to show, and it has no TColumn, hence
  // the single "?".
  EXPECT_EQ(Shown(), (std::vector<std::string>{"?"}));
  EXPECT_EQ(grid->SelectedIndex(), -1);
  dataSet->Open();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"id", "name", "price", "note"}));

  // Columns set up by code stay, and find their fields again after reopening.
  grid->Columns()->Clear();
  TColumn* price = grid->Columns()->Add();
  price->SetFieldName("price");
  price->Title()->SetCaption("cena");
  price->SetWidth(70);
  // A column whose field name matches nothing is kept and shown; only its Field is null.
  TColumn* missing = grid->Columns()->Add();
  missing->SetFieldName("nothing");
  EXPECT_EQ(grid->Columns()->State(), csCustomized);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"price", "nothing"}));
  // Grid column 0 is the indicator here, so the first data column is number 1.
  EXPECT_EQ(grid->ColWidths(1), 70);
  EXPECT_EQ(missing->Field(), nullptr);
  dataSet->Close();
  // Closing unbinds the field but keeps the column, so the same pointer can be checked again once
  // the data set is open.
  EXPECT_EQ(price->Field(), nullptr);
  dataSet->Open();
  EXPECT_NE(price->Field(), nullptr);
  EXPECT_EQ(price->Field(), dataSet->FieldByName("price"));
  // Back to default columns.
  grid->Columns()->SetState(csDefault);
  // Going back to the default state replaces price and missing with one column per field, so
  // neither pointer is used after this.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"id", "name", "price", "note"}));
}

TEST_F(GridColumns, AnotherDataSetOrNoneChangesTheDefaultColumns) {
  auto other = std::make_unique<TMemoryDataSet>();
  other->SetColumns({{"druh", ftString, 10}, {"procent", ftFloat}});
  other->AddRow({Variant("jetel"), Variant(100.0)});
  other->Open();
  source->SetDataSet(other.get());
  // Default columns are rebuilt as soon as the source changes its data set, with no call on the
  // grid itself.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"druh", "procent"}));
  EXPECT_EQ(grid->SelectedField(), other->FieldByName("druh"));
  grid->SetDataSource(nullptr);
  EXPECT_EQ(grid->SelectedIndex(), -1);
  // Lets the grid handle its queued painting while it has no data source.
  Pump();
  other->Close();
}

TEST_F(GridColumns, AGridReadFromAFormDescription) {
  const char* description = R"(
Prices : TForm {
  Width = 500
  Height = 300
  Source : TDataSource { }
  Grid : TDBGrid {
    Left = 4
    Top = 4
    Width = 480
    Height = 260
    DataSource = Source
    Options = [dgEditing, dgTitles, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    DefaultDrawing = False
    FixedColor = clSilver
    TitleFont.Name = "Tahoma"
    TitleFont.Style = [fsBold]
    Columns = (
      { FieldName = "name" Title.Caption = "odrůda" Width = 75 ReadOnly = True }
      { FieldName = "price" Title.Caption = "pc" Title.Alignment = taRightJustify Width = 62 }
      { FieldName = "note" Visible = False }
    )
  }
}
)";
  // The smart pointer owns the root form; the grid and the source are looked up in it and must not
  // be deleted separately.
  std::unique_ptr<TComponent> made(CreateFromFormDescription(description, nullptr));
  auto* read = dynamic_cast<TDBGrid*>(made->FindComponent("Grid"));
  ASSERT_NE(read, nullptr);
  auto* readSource = dynamic_cast<TDataSource*>(made->FindComponent("Source"));
  // The description names the source by its component name, which the reader must resolve to the
  // object made from the same text.
  EXPECT_EQ(read->DataSource(), readSource);
  EXPECT_EQ(read->Options(), (TDBGridOptions{dgEditing, dgTitles, dgColLines, dgRowLines, dgTabs,
                                             dgConfirmDelete, dgCancelOnExit}));
  // The options leave out dgIndicator, so data columns start at grid column 0.
  EXPECT_EQ(read->IndicatorOffset(), 0);
  EXPECT_FALSE(read->DefaultDrawing());
  EXPECT_EQ(read->FixedColor(), clSilver);
  EXPECT_EQ(read->GetTitleFont().GetStyle(), TFontStyles(fsBold));
  ASSERT_EQ(read->Columns()->Count(), 3);
  // Columns given in a description count as set up by hand, so opening a data set must not replace
  // them with default ones.
  EXPECT_EQ(read->Columns()->State(), csCustomized);
  TColumn* name = read->Columns()->Items(0);
  EXPECT_EQ(name->Title()->Caption(), "odrůda");
  EXPECT_TRUE(name->ReadOnly());
  EXPECT_EQ(read->Columns()->Items(1)->Title()->Alignment(), taRightJustify);
  EXPECT_FALSE(read->Columns()->Items(2)->Visible());
  // The hidden "note" column still counts among the 3 in Columns, but takes no grid column.
  EXPECT_EQ(read->ColCount(), 2) << "two shown columns, no indicator";
  EXPECT_EQ(read->ColWidths(0), 75);
  EXPECT_EQ(read->ColWidths(1), 62);
  // Opened over data, the columns find their fields.
  readSource->SetDataSet(dataSet.get());
  // The columns were read with no data at hand, so the names are matched to fields only now.
  EXPECT_EQ(name->Field(), dataSet->FieldByName("name"));
  EXPECT_EQ(GetPropText(name, "Width"), "75");
  // The text form lists the set without spaces after the commas, unlike the description above.
  EXPECT_EQ(GetPropText(read, "Options"),
            "[dgEditing,dgTitles,dgColLines,dgRowLines,dgTabs,dgConfirmDelete,dgCancelOnExit]");
  // The data set belongs to the fixture and outlives this form, so the link is cut before the form
  // goes.
  readSource->SetDataSet(nullptr);

  // A column property that does not exist is reported with its line.
  const char* bad = R"(
Bad : TForm {
  Grid : TDBGrid {
    Columns = (
      { FieldName = "name" Colour = 3 }
    )
  }
}
)";
  try {
    // Deleting the result avoids a leak should the reading succeed, and FAIL then reports it.
    delete CreateFromFormDescription(bad, nullptr);
    FAIL() << "read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Line 5: Property Colour does not exist in TColumn");
  }
}

}  // namespace
