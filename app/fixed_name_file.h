#pragma once
// Files of fixed names the program writes into its folder (script copies,
// the last statement sent).

#include <string>

// Writes a file of a fixed name in the current folder without following a
// symbolic link planted under that name (nor blocking on a pipe): such a
// file raises EFCreateError instead of being written through; a failed
// write raises EWriteError.
void WriteFixedNameFile(const std::string& FileName, const std::string& Bytes);
