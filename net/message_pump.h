#pragma once
// Keeps the user interface alive during long coding work: handles the
// window messages waiting now, when the program has an application object
// and the caller runs on its thread (elsewhere it does nothing).

void PumpMessages();
