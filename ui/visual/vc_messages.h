#pragma once
// Messages of the control set: its own control messages, sent to a
// control and broadcast to its children, and the theme-change message of
// the window system.

#include "platform/gui/messages.h"

// Told to every window when the visual styles of the system change.
constexpr UINT WM_THEMECHANGED = 0x031A;

// The set's own control messages.
constexpr UINT CM_VCTRANSPARENTCHANGED = 45261;
constexpr UINT CM_VCBEVELCHANGED = 45265;
constexpr UINT CM_VCBACKGROUNDMOVED = 45268;
constexpr UINT CM_VCTHEMECHANGED = 45270;
