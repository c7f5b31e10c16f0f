#pragma once
// `InputQuery`: asks for one line of text in a small modal dialog with the
// prompt above the field and OK and Cancel ("Storno") buttons. True and
// the typed text in `Value` after OK; false after Cancel, Esc or closing,
// with `Value` unchanged. The field starts with `Value`, all selected.
//
// Thread rule: user-interface thread only.

#include <string>

bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value);
