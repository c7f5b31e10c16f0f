#pragma once
// The program's small modal prompt for one line of text, the skinned input
// dialog in the program's look: the prompt, an edit with the proposed
// value, the confirming button and "storno". A prompt of several lines
// (CR LF), or wider than the dialog, widens the dialog to show it whole.

#include <string>

// Shows the prompt; the confirming button is captioned `OkCaption`. Returns
// true and the edited text in `Value` when it is pressed, false (and `Value`
// as it was) on "storno".
bool PromptForText(const std::string& Prompt, std::string& Value, const std::string& OkCaption);
