// The published properties of the skinned bars (track bar, scroll bar, data
// navigator), registered with the other skinned controls.

#include "platform/data/data_source.h"
#include "platform/gui/grid_classes.h"
#include "platform/gui/property_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/skin_db_grid.h"
#include "ui/skin/skin_db_navigator.h"
#include "ui/skin/skin_scroll_bar.h"
#include "ui/skin/skin_tool_bar.h"
#include "ui/skin/skin_track_bar.h"

namespace {

// Shared by the track bar and the scroll bar, whose Orientation properties both use the type
// TscProgressBarOrientation.
const std::vector<std::string> kOrientations = {"scHorizontal", "scVertical"};

// Adds the two look properties through the caller's registrar. It is a template because the member
// pointers are typed by class: any C that offers UIStyle, SetUIStyle, FileTheme and SetFileTheme
// under these names will compile.
template <class C>
void BarLook(TClassRegistrar<C>& r) {
  // The empty optional means that no default value is given for the style; it is spelled out with
  // its type so that the template can work out the enum.
  r.Enum("UIStyle", &C::UIStyle, &C::SetUIStyle, UIStyleNames(), std::optional<TscUIStyle>(),
         "TscUIStyle")
      .Component("FileTheme", &C::FileTheme, &C::SetFileTheme, "TscFileTheme");
}

// Wraps a colour getter and setter of C into a property that works on a plain TObject. The
// static_cast down to C is not checked at run time, so the result may be added only to the
// registrar of C itself or of a class derived from it. Both member pointers are captured by value
// and so outlive this call.
template <class C>
TPropertyInfo BarColour(const std::string& name, TColor (C::*get)() const, void (C::*set)(TColor)) {
  return ColorProperty(
      name, [get](const TObject* o) { return (static_cast<const C*>(o)->*get)(); },
      [set](TObject* o, TColor c) { (static_cast<C*>(o)->*set)(c); }, std::nullopt);
}

}  // namespace

// Each class gets a registrar that names it and its parent class as strings. The registrar is kept
// in a local variable where several statements add to it.
void RegisterSkinBarClasses() {
  // The grid classes go in first, since the data grid at the end names "TDBGrid" as its parent.
  RegisterGridClasses();
  TClassRegistrar<TscTrackBar> track("TscTrackBar", "TCustomPanel");
  BarLook(track);
  track
      .Enum("Orientation", &TscTrackBar::Orientation, &TscTrackBar::SetOrientation, kOrientations,
            std::optional<TscProgressBarOrientation>(), "TscProgressBarOrientation")
      .Prop("Max", &TscTrackBar::Max, &TscTrackBar::SetMax)
      .Prop("Min", &TscTrackBar::Min, &TscTrackBar::SetMin)
      .Prop("SlidingMax", &TscTrackBar::SlidingMax, &TscTrackBar::SetSlidingMax)
      .Prop("SlidingMin", &TscTrackBar::SlidingMin, &TscTrackBar::SetSlidingMin)
      .Prop("Position", &TscTrackBar::Position, &TscTrackBar::SetPosition)
      .Prop("PageSize", &TscTrackBar::PageSize, &TscTrackBar::SetPageSize)
      .Prop("LineSize", &TscTrackBar::LineSize, &TscTrackBar::SetLineSize)
      .Prop("ShowTick", &TscTrackBar::ShowTick, &TscTrackBar::SetShowTick)
      .Prop("Transparent", &TscTrackBar::Transparent, &TscTrackBar::SetTransparent)
      .Prop("Frequency", &TscTrackBar::Frequency, &TscTrackBar::SetFrequency);
  // Nothing is added here, so an unnamed temporary is enough. The parent is TscTrackBar, which
  // already has the look properties and the range properties, so BarLook is not repeated.
  TClassRegistrar<TscScrollTrackBar>("TscScrollTrackBar", "TscTrackBar");

  TClassRegistrar<TscScrollBar> bar("TscScrollBar", "TCustomPanel");
  BarLook(bar);
  bar.Enum("Orientation", &TscScrollBar::Orientation, &TscScrollBar::SetOrientation, kOrientations,
           std::optional<TscProgressBarOrientation>(), "TscProgressBarOrientation")
      .Prop("Max", &TscScrollBar::Max, &TscScrollBar::SetMax)
      .Prop("Min", &TscScrollBar::Min, &TscScrollBar::SetMin)
      .Prop("Position", &TscScrollBar::Position, &TscScrollBar::SetPosition)
      .Prop("SmallChange", &TscScrollBar::SmallChange, &TscScrollBar::SetSmallChange)
      .Prop("LargeChange", &TscScrollBar::LargeChange, &TscScrollBar::SetLargeChange)
      .Prop("PageSize", &TscScrollBar::PageSize, &TscScrollBar::SetPageSize)
      .Prop("LineButton", &TscScrollBar::LineButton, &TscScrollBar::SetLineButton);

  TClassRegistrar<TscDBNavigator> nav("TscDBNavigator", "TCustomPanel");
  BarLook(nav);
  // The data source is a reference to another component, so it goes in through Component with the
  // name of the class it accepts, as the file theme does in BarLook.
  nav.Component("DataSource", &TscDBNavigator::DataSource, &TscDBNavigator::SetDataSource,
                "TDataSource")
      .Prop("ConfirmDelete", &TscDBNavigator::ConfirmDelete, &TscDBNavigator::SetConfirmDelete,
            true);

  TClassRegistrar<TscToolBar> tool("TscToolBar", "TToolBar");
  BarLook(tool);
  tool.Prop("Transparent", &TscToolBar::Transparent, &TscToolBar::SetTransparent, false);
  // BarColour returns a finished property record, so the colours are added through Info() and not
  // in the Prop chain.
  tool.Info().AddProperty(
      BarColour<TscToolBar>("ButtonColor", &TscToolBar::ButtonColor, &TscToolBar::SetButtonColor));
  tool.Info().AddProperty(BarColour<TscToolBar>("ButtonBorderColor", &TscToolBar::ButtonBorderColor,
                                             &TscToolBar::SetButtonBorderColor));
  tool.Info().AddProperty(BarColour<TscToolBar>("ButtonDownColor", &TscToolBar::ButtonDownColor,
                                             &TscToolBar::SetButtonDownColor));

  // Derives from TDBGrid and adds only the look and the colours; the template argument of each
  // BarColour must stay the class being registered.
  TClassRegistrar<TscDBGrid> grid("TscDBGrid", "TDBGrid");
  BarLook(grid);
  grid.Info().AddProperty(
      BarColour<TscDBGrid>("BorderColor", &TscDBGrid::BorderColor, &TscDBGrid::SetBorderColor));
  grid.Info().AddProperty(
      BarColour<TscDBGrid>("FocusedColor", &TscDBGrid::FocusedColor, &TscDBGrid::SetFocusedColor));
  grid.Info().AddProperty(BarColour<TscDBGrid>("SelectedColor", &TscDBGrid::SelectedColor,
                                            &TscDBGrid::SetSelectedColor));
  grid.Info().AddProperty(
      BarColour<TscDBGrid>("FontColor", &TscDBGrid::FontColor, &TscDBGrid::SetFontColor));
  grid.Info().AddProperty(BarColour<TscDBGrid>("TitleFontColor", &TscDBGrid::TitleFontColor,
                                               &TscDBGrid::SetTitleFontColor));
  grid.Info().AddProperty(
      BarColour<TscDBGrid>("FixedBGColor", &TscDBGrid::FixedBGColor, &TscDBGrid::SetFixedBGColor));
  grid.Info().AddProperty(
      BarColour<TscDBGrid>("BGColor", &TscDBGrid::BGColor, &TscDBGrid::SetBGColor));
}
