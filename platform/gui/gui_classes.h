#pragma once
// The published properties of the window system's component classes, and
// the text forms of colours, so that form descriptions and form storage can
// make these components by class name and set their properties by name.
// The registration runs once, on first use of a control or a description.

#include <string>

#include "platform/gui/colors.h"

void RegisterGuiClasses();

// "clRed", "clBtnFace", ... for the named colours, else the number
// ("$00BBGGRR" hexadecimal) as text; and back (names, decimal or "$" hex).
std::string ColorToText(TColor Color);
TColor TextToColor(const std::string& Text);
