#pragma once
// The classic three-dimensional edge of a rectangle: up to two one-pixel
// rings (outer and inner), each with a light top/left and a dark
// bottom/right side or the reverse, on the sides asked for.

#include "platform/gui/geometry.h"

class TCanvas;

// Edge kinds.
constexpr unsigned BDR_RAISEDOUTER = 0x1;
constexpr unsigned BDR_SUNKENOUTER = 0x2;
constexpr unsigned BDR_RAISEDINNER = 0x4;
constexpr unsigned BDR_SUNKENINNER = 0x8;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

// Side and option flags.
constexpr unsigned BF_LEFT = 0x1;
constexpr unsigned BF_TOP = 0x2;
constexpr unsigned BF_RIGHT = 0x4;
constexpr unsigned BF_BOTTOM = 0x8;
constexpr unsigned BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr unsigned BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr unsigned BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr unsigned BF_MIDDLE = 0x800;  // fill the inside with the face colour
constexpr unsigned BF_SOFT = 0x1000;   // outer ring in the softer light colour
constexpr unsigned BF_ADJUST = 0x2000;  // shrink the rectangle by what was drawn
constexpr unsigned BF_FLAT = 0x4000;
constexpr unsigned BF_MONO = 0x8000;

// Draws the edge inside `rect`; with BF_ADJUST the rectangle shrinks by
// one pixel per ring on every side drawn. False for an empty rectangle.
bool DrawEdge(TCanvas& canvas, TRect& rect, unsigned edge, unsigned flags);
