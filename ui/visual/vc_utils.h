#pragma once
// General routines of the control set: rectangle arithmetic, rotated
// bounds, minimum and maximum, the folders a path prefix stands for, and
// path shortening for display. None keeps state.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/geometry.h"

// Where a file lives: the Windows directory (here the system's settings
// folder), the system directory, the program's folder, or a path given in
// full.
enum TVcPathPrefix : std::uint8_t { ppWindows, ppSystem, ppProgram, ppFixed };
// Their identifiers in order, as published properties read and write them.
const std::vector<std::string>& PathPrefixNames();

// Adds each amount to the matching side.
void OffsetSides(TRect& R, int dLeft, int dTop, int dRight, int dBottom);
// The largest rectangle of Source's proportions that fits Dest, at Dest's
// top-left. An empty Source gives an empty rectangle at Dest's top-left.
void FitRect(const TRect& Source, const TRect& Dest, TRect& R);
void RectSize(const TRect& R, int& Width, int& Height);
// For a non-zero angle (degrees) R becomes the bounding box of R rotated
// about its centre (corners rounded to whole pixels), moved to (0, 0).
void RotatedBounds(TRect& R, double Angle);

// The largest / smallest value of a list (0 for an empty one).
int MaxOf(std::initializer_list<int> Values);
int MinOf(std::initializer_list<int> Values);
double MinOfFloat(std::initializer_list<double> Values);

// The Windows and system directories without a trailing separator.
std::string SysWindowsDirectory();
std::string SysSystemDirectory();
// The folder of a prefix (ppFixed: empty), with or without its trailing
// separator.
std::string PathPrefix(TVcPathPrefix Prefix, bool WithBackslash);

// Path for display in at most MaxLen characters, when that can be done:
// leading folder levels give way to "..." one by one, then the drive; the
// file name is never shortened ("C:\a\b\c\file.txt" ->
// "C:\...\c\file.txt" -> "...\file.txt").
std::string ShortenPath(std::string_view Path, int MaxLen);
