#pragma once
// `TRpPreviewForm`: the report engine's own preview window. A tool bar
// (page buttons, the page "Strana n z m", zoom, print and close) above a
// preview control showing the report's printer object. Closing the window
// detaches the printer object, which ends the report's Preview call, and
// frees the window. Keys: Escape closes; Page Up, Page Down, Home and End
// turn pages; "+" and "-" zoom.
//
// The tool bar's buttons are made in one place (AddButton) so that other
// button controls can take their place.

#include <string>

#include "platform/gui/form.h"
#include "platform/report/preview.h"

class TBandRep;
class TPanel;
class TRpStaticText;

class TRpPreviewForm : public TForm {
 public:
  explicit TRpPreviewForm(TComponent* AOwner);
  // A window owned by the report, showing its printer object.
  static TRpPreviewForm* Create(TBandRep* Report);

  TRpPreview* Preview() const { return preview_; }
  // The text "Strana n z m" and the zoom text as shown.
  std::string PageText() const;

  void FirstPage();
  void PriorPage();
  void NextPage();
  void LastPage();
  void ZoomIn();
  void ZoomOut();
  // Prints the report through its printer object; failures are shown.
  void PrintReport();

 protected:
  void DoClose(TCloseAction& Action) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;

 private:
  TControl* AddButton(const std::string& Caption, const std::string& Hint, int Width,
                      TNotifyEvent OnClick);
  void UpdateTexts();

  TBandRep* report_ = nullptr;
  TPanel* toolBar_;
  TRpPreview* preview_;
  TRpStaticText* pageText_;
  TRpStaticText* zoomText_;
  int nextButtonLeft_ = 6;
};
