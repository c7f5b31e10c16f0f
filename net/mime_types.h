#pragma once
// The MIME content type of a file, found by its extension in the system's
// table of media types (/etc/mime.types: lines of a type followed by its
// extensions, "#" comments), then in a small built-in table of common types.
// Extensions compare without regard to case. The table is read afresh at
// each call: nothing is cached between calls.
// Thread rule: the routines keep no state between calls; any thread may
// call them.

#include <string>
#include <string_view>

inline constexpr const char* kSystemMimeTable = "/etc/mime.types";

// The content type for the extension of `FileName` ("report.PDF" ->
// "application/pdf"); "application/octet-stream" for a name without
// extension or an extension neither table knows. An unreadable system table
// is passed over.
std::string MimeTypeOfFile(std::string_view FileName);
// The same with another system table (a file in the format above).
std::string MimeTypeOfFile(std::string_view FileName, const std::string& TableFile);
