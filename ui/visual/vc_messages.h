#pragma once
// The control set's own control messages, sent to a control and broadcast
// to its children.

#include "platform/gui/messages.h"

// The set's own control messages.
constexpr UINT CM_VCTRANSPARENTCHANGED = 45261;
constexpr UINT CM_VCBEVELCHANGED = 45265;
constexpr UINT CM_VCBACKGROUNDMOVED = 45268;
constexpr UINT CM_VCTHEMECHANGED = 45270;
