#pragma once
// The contact sheet of the built-in looks: for each look a small window
// drawn from its pictures the way the skinned controls draw them (title bar
// sections and buttons, push buttons in their three states, marks, scroll
// bars, track bars, a side channel), with every picture strip of the look
// below it.

#include "platform/gui/bitmap.h"

TBitmap DrawContactSheet();
