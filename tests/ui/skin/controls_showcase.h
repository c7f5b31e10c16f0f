#pragma once
// A form holding every skinned button, mark, panel, side channel and group
// box in one look, read from a form description, for the contact sheets,
// the X display test and the skin file test. The states that code sets
// (collapsed panel, pinned channel, glyphs and pictures, the focus) are set
// by ShowShowcase; the mouse states are left to the caller.

#include <memory>
#include <string>

#include "platform/gui/form.h"
#include "ui/skin/theme.h"

// The form's place on the screen.
constexpr int kShowcaseLeft = 40;
constexpr int kShowcaseTop = 40;
constexpr int kShowcaseWidth = 760;
constexpr int kShowcaseHeight = 336;

// The description with every control in `look`; with a `theme` name every
// control also refers to the TscFileTheme of that name in the form.
std::string ShowcaseDescription(TscUIStyle look, const std::string& theme = "");

// Reads the description into a new form (owned by `owner`, usually the
// application), gives the controls their pictures and states, and shows it.
TForm* ShowShowcase(TComponent* owner, TscUIStyle look, const std::string& theme = "");

// The names of the showcase's skinned controls.
const char* const* ShowcaseControlNames();
