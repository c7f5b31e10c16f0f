#pragma once
// Helpers of the skinned controls for windows and components: painting what
// a parent shows under a control (how every skinned control is
// transparent), frames on a control's whole window, geometry, the active
// test of skinned forms, shortening captions, published-property tests and
// handing a look to child controls. User-interface thread only.

#include <string>
#include <string_view>

#include "platform/gui/canvas.h"
#include "ui/skin/theme.h"

class TControl;
class TForm;
class TObject;
class TWinControl;
class TscFileTheme;

// Paints on `Canvas` what the control's parent shows under the control: the
// canvas's origin is moved left and up by the control's position, drawing
// is clipped to the parent's client area, and the parent gets an
// erase-background and then a paint message with the canvas. The canvas's
// state is restored. Nothing when the control has no parent.
void DrawParentBackground(TCanvas& Canvas, const TControl* Control);

// A one-pixel frame of `OuterColor` around the control's whole window
// (non-client area included) and, with `DrawInner`, one of `InnerColor`
// one pixel inside it.
void DrawControlBorder(TWinControl* Control, TColor OuterColor, TColor InnerColor, bool DrawInner);

// The work area of the screen (the desktop less the panels that reserve
// room), where skinned forms maximise.
TRect GetWorkAreaRect();

// Sets Left, then Top.
void PlaceControl(TControl* Control, TPoint Point);
// Sets Left, Top, Width (Right - Left) and Height (Bottom - Top) in order.
void SetControlRect(TControl* Control, const TRect& Rect);

// Whether the point lies in the rectangle, all four edges included.
bool IsInRect(int X, int Y, const TRect& Rect);
bool IsPointInRect(TPoint Point, const TRect& Rect);

// Whether a skinned form should look active: without a main form, the
// form's own active flag; a main form that is an MDI parent is always
// active; otherwise nothing is active while the application is not, a null
// form or the main form counts as active, the child the main form's MDI
// client window names as active counts as active, and any other form by
// its own active flag.
bool IsFormActive(const TForm* Form);

// `Text` when it fits `Width` on the canvas; otherwise the longest prefix
// of it followed by "..." whose width is at most `Width`, or "..." alone
// when no character fits with it.
std::string EllipsizeText(TCanvas& Canvas, const std::string& Text, int Width);

// Whether the component's class publishes a property of that name.
bool HasProperty(const TObject* Component, std::string_view Name);

// For every direct child control of `Container`, in child order, that
// publishes both `FileTheme` and `UIStyle`: sets `FileTheme`, then
// `UIStyle`.
void SpreadUIStyle(TWinControl* Container, TscUIStyle Style, TscFileTheme* FileTheme);

// The text of a zero-terminated buffer; empty for a null one.
std::string PCharToString(const char* Buffer);
