#pragma once
// The pictures of the five built-in looks. Each function adds every picture
// its look names (the look's prefix followed by the picture's name) with the
// sizes and piece counts the controls expect.

#include "resources/skin/look_parts.h"

// Light grey with fine pinstripes, round gel title buttons and blue gel
// marks.
void AddMacOSLook(PictureList& out);
// A bright blue title with rounded top corners on a warm beige face, green
// marks and an orange hover glow.
void AddWinXPLook(PictureList& out);
// A tall deep navy title, steel-blue controls.
void AddDeepBlueLook(PictureList& out);
// Near-white faces with vivid blue accents and round glass title buttons.
void AddProteinLook(PictureList& out);
// Translucent blue glass: a glossy title with rounded corners, glass tiles
// and glass push buttons.
void AddBlueGlassLook(PictureList& out);
// Pictures shared by every look: the captioned panel's collapse button
// "PANEL_BUTTON" (opened, opened hot, closed, closed hot) and the side
// channel's pin "SIDECHANNEL_BTN".
void AddControlPictures(PictureList& out);
// The combo box's drop-down buttons "MACOS_COMBOBOX_BUTTON" and
// "WINXP_COMBOBOX_BUTTON" and the message dialog's icons "MSGDLG".
void AddEditPictures(PictureList& out);
