/*
 * Publishes the grid classes by name, so that their properties can be reached by name and set from
 * text. RegisterGridClasses runs Register once; it first registers the window and data classes the
 * grids build on, then the grid classes from base to derived, then the column classes. Properties
 * that need more than a plain getter and setter are given lambdas, which take a TObject and cast
 * it to the registered class. Parts of an inner object, such as the title font or a column's
 * title, are registered as separate properties under dotted names.
 */
#include "platform/gui/grid_classes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/data_classes.h"
#include "platform/data/data_source.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/gui_classes.h"
#include "platform/gui/property_helpers.h"

namespace {

// Indexed directly by the alignment value when a property is read, so the names must stand in the
// order of the TAlignment enumerators.
const std::vector<std::string> kAlignments = {"taLeftJustify", "taRightJustify", "taCenter"};
// The place of a name is its bit number: fsBold is 1 << 0 = 1, fsStrikeOut is 1 << 3 = 8.
// Reordering the list would change which style a name sets.
const std::vector<std::string> kFontStyles = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const std::vector<std::string> kDBGridOptions = {
    "dgEditing",       "dgAlwaysShowEditor", "dgTitles",
    "dgIndicator",     "dgColLines",         "dgRowLines",
    "dgTabs",          "dgRowSelect",        "dgAlwaysShowSelection",
    "dgConfirmDelete", "dgCancelOnExit"};

// A value property stored only when `Stored` says so.
TPropertyInfo StoredWhen(TPropertyInfo Info, std::function<bool(const TObject*)> Stored) {
  // Overwrites any Stored test that Info came with and returns the rest unchanged.
  Info.Stored = std::move(Stored);
  return Info;
}

// These casts are unchecked, so a property function may be called only with an object of the class
// it is registered for, or of one derived from it.
const TCustomGrid* Grid(const TObject* o) { return static_cast<const TCustomGrid*>(o); }
TCustomGrid* Grid(TObject* o) { return static_cast<TCustomGrid*>(o); }
TCustomDBGrid* DBGrid(TObject* o) { return static_cast<TCustomDBGrid*>(o); }
const TCustomDBGrid* DBGrid(const TObject* o) { return static_cast<const TCustomDBGrid*>(o); }
TColumn* Column(TObject* o) { return static_cast<TColumn*>(o); }
const TColumn* Column(const TObject* o) { return static_cast<const TColumn*>(o); }

// The parts of the grid's title font.
void AddTitleFont(TClassInfo& Info) {
  // The setters below all go through here: the change is made on the font itself, then
  // TitleFontChanged tells the grid. An exception in `change` skips that notice.
  auto edit = [](TObject* o, auto change) {
    change(*DBGrid(o)->TitleFont());
    DBGrid(o)->TitleFontChanged();
  };
  auto font = [](const TObject* o) -> const TFont& { return DBGrid(o)->GetTitleFont(); };
  Info.AddProperty(ValueProperty(
      "TitleFont.Name", pkString, "TFontName", [=](const TObject* o) { return font(o).GetName(); },
      [=](TObject* o, const std::string& t) { edit(o, [&](TFont& f) { f.SetName(t); }); }));
  Info.AddProperty(ValueProperty(
      "TitleFont.Height", pkInteger, "Integer",
      [=](const TObject* o) { return PropIntToText(font(o).GetHeight()); },
      [=](TObject* o, const std::string& t) {
        // Parsed before edit is entered, so text that makes the parser throw leaves the font
        // untouched and sends no notice.
        int v = static_cast<int>(PropTextToInt(t));
        edit(o, [&](TFont& f) { f.SetHeight(v); });
      }));
  Info.AddProperty(ValueProperty(
      "TitleFont.Size", pkInteger, "Integer",
      [=](const TObject* o) { return PropIntToText(font(o).GetSize()); },
      [=](TObject* o, const std::string& t) {
        int v = static_cast<int>(PropTextToInt(t));
        edit(o, [&](TFont& f) { f.SetSize(v); });
      }));
  Info.AddProperty(ColorProperty(
      "TitleFont.Color", [=](const TObject* o) { return font(o).GetColor(); },
      [=](TObject* o, TColor c) { edit(o, [&](TFont& f) { f.SetColor(c); }); }, std::nullopt));
  Info.AddProperty(ValueProperty(
      "TitleFont.Style", pkSet, "TFontStyles",
      [=](const TObject* o) {
        std::string t = "[";
        // The comma is added once something follows the bracket: style 5 (1 + 4) gives
        // "[fsBold,fsUnderline]", style 0 gives "[]".
        for (std::size_t i = 0; i < kFontStyles.size(); ++i)
          if (font(o).GetStyle() & (1u << i)) t += (t.size() > 1 ? "," : "") + kFontStyles[i];
        return t + "]";
      },
      [=](TObject* o, const std::string& t) {
        TFontStyles s = 0;
        // Builds the whole set before the font is touched: fsItalic and fsStrikeOut give 2 | 8 =
        // 10. A name given twice sets the same bit again and changes nothing.
        for (const std::string& n : SetNames(t)) s |= 1u << EnumNameToValue(kFontStyles, n);
        edit(o, [&](TFont& f) { f.SetStyle(s); });
      }));
}

void Register() {
  // Must come first: it registers TCustomControl, which TCustomGrid names as its parent class.
  RegisterGuiClasses();
  RegisterDataClasses();  // a grid's DataSource names a TDataSource

  TClassRegistrar<TCustomGrid> grid("TCustomGrid", "TCustomControl");
  grid.Prop("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing, true)
      .Enum("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars,
            {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, std::optional{ssBoth},
            "TScrollStyle")
      .Enum("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle,
            {"bsNone", "bsSingle"}, std::optional{bsSingle}, "TBorderStyle");
  grid.Info().AddProperty(ColorProperty(
      "FixedColor", [](const TObject* o) { return Grid(o)->FixedColor(); },
      [](TObject* o, TColor c) { Grid(o)->SetFixedColor(c); }, clBtnFace));

  TClassRegistrar<TCustomDBGrid> dbGrid("TCustomDBGrid", "TCustomGrid");
  dbGrid
      .Component("DataSource", &TCustomDBGrid::DataSource, &TCustomDBGrid::SetDataSource,
                 "TDataSource")
      .Prop("ReadOnly", &TCustomDBGrid::ReadOnly, &TCustomDBGrid::SetReadOnly, false)
      .Object("Columns", &TCustomDBGrid::Columns, "TDBGridColumns");
  dbGrid.Info().AddProperty(SetProperty<TCustomDBGrid, TDBGridOption>(
      "Options", &TCustomDBGrid::Options, &TCustomDBGrid::SetOptions, kDBGridOptions,
      TCustomDBGrid::DefaultOptions));
  AddTitleFont(dbGrid.Info());
  TClassRegistrar<TDBGrid>("TDBGrid", "TCustomDBGrid");

  // The empty parent name starts a hierarchy apart from TComponent, so columns do not get
  // component properties such as Tag.
  TClassRegistrar<TCollectionItem>("TCollectionItem", "");
  TClassRegistrar<TColumn> column("TColumn", "TCollectionItem");
  column.Prop("FieldName", &TColumn::FieldName, &TColumn::SetFieldName, "")
      .Prop("ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly, false)
      .Prop("Visible", &TColumn::Visible, &TColumn::SetVisible, true);
  // Whether a width is stored is answered by the column's WidthStored, not by comparing with a
  // default given here.
  column.Info().AddProperty(
      StoredWhen(ValueProperty(
                     "Width", pkInteger, "Integer",
                     [](const TObject* o) { return PropIntToText(Column(o)->Width()); },
                     [](TObject* o, const std::string& t) {
                       Column(o)->SetWidth(static_cast<int>(PropTextToInt(t)));
                     }),
                 [](const TObject* o) { return Column(o)->WidthStored(); }));
  column.Info().AddProperty(StoredWhen(
      ValueProperty(
          "Alignment", pkEnumeration, "TAlignment",
          [](const TObject* o) { return kAlignments[Column(o)->Alignment()]; },
          [](TObject* o, const std::string& t) {
            Column(o)->SetAlignment(static_cast<TAlignment>(EnumNameToValue(kAlignments, t)));
          }),
      [](const TObject* o) { return Column(o)->AlignmentStored(); }));
  column.Info().AddProperty(
      StoredWhen(ValueProperty(
                     "Title.Caption", pkString, "String",
                     [](const TObject* o) { return Column(o)->Title()->Caption(); },
                     [](TObject* o, const std::string& t) { Column(o)->Title()->SetCaption(t); }),
                 [](const TObject* o) { return Column(o)->Title()->CaptionStored(); }));
  // Unlike the column's own Alignment, this property has no Stored test from the column; it passes
  // the name of taLeftJustify as its default text instead.
  column.Info().AddProperty(ValueProperty(
      "Title.Alignment", pkEnumeration, "TAlignment",
      [](const TObject* o) { return kAlignments[Column(o)->Title()->Alignment()]; },
      [](TObject* o, const std::string& t) {
        Column(o)->Title()->SetAlignment(static_cast<TAlignment>(EnumNameToValue(kAlignments, t)));
      },
      kAlignments[taLeftJustify]));
}

}  // namespace

void RegisterGridClasses() {
  // The initialisation of a local static runs once even with several threads calling, and is tried
  // again on the next call if Register throws. Register must not lead back here on the same
  // thread, because re-entering the initialisation is undefined.
  static const bool registered = (Register(), true);
  (void)registered;
}
