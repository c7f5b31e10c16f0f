#pragma once
// Caption metrics: where a window's caption bar and its text lie, in window
// coordinates, from the window's styles and the system metrics, for
// components that paint captions themselves. The platform's controls are
// of the new style (small captions for tool windows, a small icon at the
// left, the caption buttons at the right).
//
// Flags (16 bits), in and out: 1 the caption bar ends where the text
// ends; 2 the caption bar starts where the text starts when there is an
// icon area; 4 (out) a tool window's small caption; 8 (out) an icon area at
// the left; 16 (out) the window is minimised; 32 (in) the caller asks for
// the icon area whatever the frame.
//
// User-interface thread only.

#include <cstdint>

#include "platform/gui/messages.h"

// The caption bar and the text rectangle of the window.
void SysCaptionMetrics(HWND Wnd, TRect& CaptionBar, TRect& TextRect, std::uint16_t& Flags);
// The part of the caption bar left for the text once the system icon and
// the caption buttons are taken away; TextRect is left alone for a window
// that is not visible.
void SysCaptionTextRect(HWND Wnd, const TRect& CaptionBar, TRect& TextRect, std::uint16_t& Flags);
