#include "net/message_pump.h"

#include "platform/gui/application.h"
#include "platform/gui/window_system.h"

void PumpMessages() {
  if (!Application) return;
  if (GetWindowThreadId(Application->Handle()) != GetCurrentThreadId()) return;
  Application->ProcessMessages();
}
