#pragma once
// The main form's description (class TForm1), read when the form is made.

// Registers the description; calling it again changes nothing.
void RegisterMainFormDescription();
