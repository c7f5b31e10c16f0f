#pragma once
// The window system's implementation of the runtime's loop host
// (platform/rtl/loop_host.h): descriptor watches of the thread's loop,
// PostMessage and PostThreadCall. TApplication installs it; a program that
// runs message loops without an application object calls InstallLoopHost.

void InstallLoopHost();
