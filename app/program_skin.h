#pragma once
// The program's windows in its own look: each dialog form of the program
// carries one skinned form, `scForm1`, that fills it, draws its title bar
// and frame in the MacOS look (the main form's) and holds every control of
// the form. The skinned form lives in a unit of its own: its title bar's
// button types and the message dialogs' icon types share a name, and the
// forms that use both see only these functions.
//
// User-interface thread only.

#include <string>

#include "platform/gui/form.h"

class TWinControl;
class TscImageButton;

// The program's look, for the skinned controls and dialogs made in code.
int ProgramUIStyle();

// Puts the skinned form on `Form` (a dialog: the title bar shows a close
// button only; a window: minimise, maximise and close) and gives the form
// a client area of `ClientWidth` x `ClientHeight` under the title bar. The
// form's controls go on the returned parent, `TitleArea` pixels lower than
// designed.
struct TProgramSkin {
  TWinControl* Host = nullptr;
  int TitleArea = 0;
};
TProgramSkin PutProgramSkin(TForm* Form, bool Dialog, int ClientWidth, int ClientHeight);

// Gives a picture button its pictures in the program's look: the look's
// button face of `Width` x `Height` (normal, under the mouse, pressed and,
// greyed, disabled) with `Glyph` drawn in its middle. The button takes the
// pictures' size. The button must have its parent (its corners show the
// parent's colour).
void PutPictureButtonFaces(TscImageButton* Button, const std::string& Glyph, int Width,
                           int Height);
