#include "platform/gui/grid_classes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/data_source.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/gui_classes.h"
#include "platform/rtl/text.h"

namespace {

const std::vector<std::string> kAlignments = {"taLeftJustify", "taRightJustify", "taCenter"};
const std::vector<std::string> kFontStyles = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const std::vector<std::string> kDBGridOptions = {
    "dgEditing",       "dgAlwaysShowEditor", "dgTitles",
    "dgIndicator",     "dgColLines",         "dgRowLines",
    "dgTabs",          "dgRowSelect",        "dgAlwaysShowSelection",
    "dgConfirmDelete", "dgCancelOnExit"};

// A property read and written as text through two functions.
TPropertyInfo TextProperty(const std::string& Name, TPropertyKind Kind, const std::string& Type,
                           std::function<std::string(const TObject*)> Get,
                           std::function<void(TObject*, const std::string&)> Set,
                           std::optional<std::string> Default = std::nullopt,
                           std::function<bool(const TObject*)> Stored = {}) {
  TPropertyInfo p;
  p.Name = Name;
  p.Kind = Kind;
  p.TypeName = Type;
  p.GetText = std::move(Get);
  p.SetText = std::move(Set);
  p.Default = std::move(Default);
  p.Stored = std::move(Stored);
  return p;
}

// "[a,b]" for the bits of a set whose identifiers are `Names`, and back.
std::string SetToText(std::uint64_t Bits, const std::vector<std::string>& Names) {
  std::string t = "[";
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (Bits & (std::uint64_t{1} << i)) t += (t.size() > 1 ? "," : "") + Names[i];
  return t + "]";
}

std::uint64_t TextToSet(const std::string& Text, const std::vector<std::string>& Names) {
  std::string t = Trim(Text);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']')
    throw EConvertError("Invalid property value");
  std::uint64_t bits = 0;
  std::string item;
  auto take = [&] {
    std::string name = Trim(item);
    if (!name.empty()) bits |= std::uint64_t{1} << EnumNameToValue(Names, name);
    item.clear();
  };
  for (char c : t.substr(1, t.size() - 2)) {
    if (c == ',')
      take();
    else
      item += c;
  }
  take();
  return bits;
}

TCustomGrid* Grid(TObject* o) { return static_cast<TCustomGrid*>(o); }
const TCustomGrid* Grid(const TObject* o) { return static_cast<const TCustomGrid*>(o); }
TCustomDBGrid* DBGrid(TObject* o) { return static_cast<TCustomDBGrid*>(o); }
const TCustomDBGrid* DBGrid(const TObject* o) { return static_cast<const TCustomDBGrid*>(o); }
TColumn* Column(TObject* o) { return static_cast<TColumn*>(o); }
const TColumn* Column(const TObject* o) { return static_cast<const TColumn*>(o); }

// The parts of the grid's title font.
void AddTitleFont(TClassInfo& Info) {
  auto edit = [](TObject* o, auto change) {
    change(*DBGrid(o)->TitleFont());
    DBGrid(o)->TitleFontChanged();
  };
  auto font = [](const TObject* o) -> const TFont& { return DBGrid(o)->GetTitleFont(); };
  Info.AddProperty(TextProperty(
      "TitleFont.Name", pkString, "TFontName", [=](const TObject* o) { return font(o).GetName(); },
      [=](TObject* o, const std::string& t) { edit(o, [&](TFont& f) { f.SetName(t); }); }));
  Info.AddProperty(TextProperty(
      "TitleFont.Height", pkInteger, "Integer",
      [=](const TObject* o) { return PropIntToText(font(o).GetHeight()); },
      [=](TObject* o, const std::string& t) {
        int v = static_cast<int>(PropTextToInt(t));
        edit(o, [&](TFont& f) { f.SetHeight(v); });
      }));
  Info.AddProperty(TextProperty(
      "TitleFont.Size", pkInteger, "Integer",
      [=](const TObject* o) { return PropIntToText(font(o).GetSize()); },
      [=](TObject* o, const std::string& t) {
        int v = static_cast<int>(PropTextToInt(t));
        edit(o, [&](TFont& f) { f.SetSize(v); });
      }));
  Info.AddProperty(TextProperty(
      "TitleFont.Color", pkInteger, "TColor",
      [=](const TObject* o) { return ColorToText(font(o).GetColor()); },
      [=](TObject* o, const std::string& t) {
        TColor c = TextToColor(t);
        edit(o, [&](TFont& f) { f.SetColor(c); });
      }));
  Info.AddProperty(TextProperty(
      "TitleFont.Style", pkSet, "TFontStyles",
      [=](const TObject* o) { return SetToText(font(o).GetStyle(), kFontStyles); },
      [=](TObject* o, const std::string& t) {
        auto s = static_cast<TFontStyles>(TextToSet(t, kFontStyles));
        edit(o, [&](TFont& f) { f.SetStyle(s); });
      }));
}

void Register() {
  RegisterGuiClasses();

  TClassRegistrar<TCustomGrid> grid("TCustomGrid", "TCustomControl");
  grid.Prop("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing, true)
      .Prop("BorderWidth", &TCustomGrid::BorderWidth, &TCustomGrid::SetBorderWidth, 0)
      .Enum("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars,
            {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, std::optional{ssBoth},
            "TScrollStyle")
      .Enum("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle,
            {"bsNone", "bsSingle"}, std::optional{bsSingle}, "TBorderStyle");
  grid.Info().AddProperty(TextProperty(
      "FixedColor", pkInteger, "TColor",
      [](const TObject* o) { return ColorToText(Grid(o)->FixedColor()); },
      [](TObject* o, const std::string& t) { Grid(o)->SetFixedColor(TextToColor(t)); },
      ColorToText(clBtnFace)));

  TClassRegistrar<TCustomDBGrid> dbGrid("TCustomDBGrid", "TCustomGrid");
  dbGrid
      .Component("DataSource", &TCustomDBGrid::DataSource, &TCustomDBGrid::SetDataSource,
                 "TDataSource")
      .Prop("ReadOnly", &TCustomDBGrid::ReadOnly, &TCustomDBGrid::SetReadOnly, false)
      .Object("Columns", &TCustomDBGrid::Columns, "TDBGridColumns");
  dbGrid.Info().AddProperty(TextProperty(
      "Options", pkSet, "TDBGridOptions",
      [](const TObject* o) { return SetToText(DBGrid(o)->Options().Bits(), kDBGridOptions); },
      [](TObject* o, const std::string& t) {
        DBGrid(o)->SetOptions(TDBGridOptions::FromBits(TextToSet(t, kDBGridOptions)));
      },
      SetToText(TCustomDBGrid::DefaultOptions.Bits(), kDBGridOptions)));
  AddTitleFont(dbGrid.Info());
  TClassRegistrar<TDBGrid>("TDBGrid", "TCustomDBGrid");

  TClassRegistrar<TCollectionItem>("TCollectionItem", "");
  TClassRegistrar<TColumn> column("TColumn", "TCollectionItem");
  column.Prop("FieldName", &TColumn::FieldName, &TColumn::SetFieldName, "")
      .Prop("ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly, false)
      .Prop("Visible", &TColumn::Visible, &TColumn::SetVisible, true);
  column.Info().AddProperty(TextProperty(
      "Width", pkInteger, "Integer",
      [](const TObject* o) { return PropIntToText(Column(o)->Width()); },
      [](TObject* o, const std::string& t) {
        Column(o)->SetWidth(static_cast<int>(PropTextToInt(t)));
      },
      std::nullopt, [](const TObject* o) { return Column(o)->WidthStored(); }));
  column.Info().AddProperty(TextProperty(
      "Alignment", pkEnumeration, "TAlignment",
      [](const TObject* o) { return kAlignments[Column(o)->Alignment()]; },
      [](TObject* o, const std::string& t) {
        Column(o)->SetAlignment(static_cast<TAlignment>(EnumNameToValue(kAlignments, t)));
      },
      std::nullopt, [](const TObject* o) { return Column(o)->AlignmentStored(); }));
  column.Info().AddProperty(TextProperty(
      "Title.Caption", pkString, "String",
      [](const TObject* o) { return Column(o)->Title()->Caption(); },
      [](TObject* o, const std::string& t) { Column(o)->Title()->SetCaption(t); }, std::nullopt,
      [](const TObject* o) { return Column(o)->Title()->CaptionStored(); }));
  column.Info().AddProperty(TextProperty(
      "Title.Alignment", pkEnumeration, "TAlignment",
      [](const TObject* o) { return kAlignments[Column(o)->Title()->Alignment()]; },
      [](TObject* o, const std::string& t) {
        Column(o)->Title()->SetAlignment(static_cast<TAlignment>(EnumNameToValue(kAlignments, t)));
      },
      kAlignments[taLeftJustify]));
}

}  // namespace

void RegisterGridClasses() {
  static const bool registered = (Register(), true);
  (void)registered;
}
