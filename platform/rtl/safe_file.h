#pragma once
// Writing a whole file so that readers never see a partial one.

#include <string>
#include <string_view>

// Writes `data` to the file `fileName` (a system path): the bytes go to a new
// temporary file in the same folder, which is flushed to disk and then renamed
// over the target in one step. On any failure (missing or unwritable folder,
// full disk, a folder in the target's place) the temporary file is removed,
// an existing target is left as it was, and EFCreateError or EWriteError is
// raised with the file's name and the system's reason.
void WriteFileSafely(std::string_view fileName, std::string_view data);

// The system's reason for the error number `error` (errno), as cp1250 text.
std::string SystemErrorText(int error);
