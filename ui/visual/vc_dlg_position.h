#pragma once
// Where a dialog of the set is placed (`TVcDlgPosition`) and which area it is
// placed in (`TVcDlgPosRel`). Kept apart from the drawing library so that a
// program can hold the set's dialogs beside the platform's panels, whose
// bevel names the drawing library's bevel styles share.

enum TVcDlgPosition {
  bpCustom, bpTopLeft, bpTopCenter, bpTopRight, bpCenterLeft, bpCenter, bpCenterRight,
  bpBottomLeft, bpBottomCenter, bpBottomRight
};

enum TVcDlgPosRel { brScreen, brScreenWorkArea, brMainForm, brActiveWindow };
