#pragma once
// The arrangements of a skinned multiple-document parent form: where its
// children go when they are tiled or cascaded. The window system has no
// multiple-document client window; these are the rules such a parent
// form applies to its children's bounds.

#include <vector>

#include "platform/gui/form.h"
#include "platform/gui/graphics.h"

using TscTileMode = TTileMode;

// The children not minimised, by their index (true: minimised). Tiling
// shares the height the client area leaves below and above its top- and
// bottom-aligned controls (`FreeHeight`), less 25 pixels when any child is
// minimised; the child of the last index is placed first. Returns the
// bounds (left, top, width, height as a rectangle) per child index, an
// empty rectangle for a minimised one.
std::vector<TRect> TileChildren(const std::vector<bool>& Minimized, int ClientWidth,
                                int FreeHeight, TscTileMode Mode);
// Cascading: each child not minimised gets 0.8 by 0.6 of the client size
// (rounded, halves to even), the last index first at (0, 0), each next one
// 22 pixels further right and down.
std::vector<TRect> CascadeChildren(const std::vector<bool>& Minimized, int ClientWidth,
                                   int ClientHeight);
