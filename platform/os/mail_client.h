#pragma once
// The hand-off of a message to the user's mail client (the platform's
// simple mail interface), through xdg-email: the client opens its compose
// window with the subject, text, recipients and attachments filled in, and
// the user sends from there.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using ULONG = std::uint32_t;

constexpr ULONG MAPI_ORIG = 0;
constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_CC = 2;
constexpr ULONG MAPI_BCC = 3;

constexpr ULONG MAPI_LOGON_UI = 0x00000001;
constexpr ULONG MAPI_DIALOG = 0x00000008;

constexpr ULONG SUCCESS_SUCCESS = 0;
constexpr ULONG MAPI_USER_ABORT = 1;
constexpr ULONG MAPI_E_FAILURE = 2;
constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;
constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr ULONG MAPI_E_ATTACHMENT_OPEN_FAILURE = 12;
constexpr ULONG MAPI_E_BAD_RECIPTYPE = 15;
constexpr ULONG MAPI_E_INVALID_RECIPS = 25;

struct TMapiRecipDesc {
  ULONG RecipClass = MAPI_TO;
  std::string Name;
  // "SMTP:" followed by the address (a bare address is taken too).
  std::string Address;
};

struct TMapiFileDesc {
  int Position = -1;
  std::string PathName;  // a system path
  std::string FileName;  // shown name; not used here
};

// Texts are cp1250.
struct TMapiMessage {
  std::string Subject;
  std::string NoteText;
  std::optional<TMapiRecipDesc> Originator;
  std::vector<TMapiRecipDesc> Recips;
  std::vector<TMapiFileDesc> Files;
};

// Whether a mail client can be reached (xdg-email is installed). Without it
// the original's library is missing, which its callers report as -1.
bool MapiAvailable();

// Opens the mail client's compose window for the message and returns
// SUCCESS_SUCCESS when the client took it. The originator is the client's
// own account and is not passed on. A recipient of class MAPI_ORIG gives
// MAPI_E_BAD_RECIPTYPE; an empty address or one with a line break
// MAPI_E_INVALID_RECIPS; a missing attachment MAPI_E_ATTACHMENT_NOT_FOUND and
// one that is no readable file MAPI_E_ATTACHMENT_OPEN_FAILURE (nothing is
// opened then); no client, or a client that fails, MAPI_E_FAILURE. The call
// waits at most 30 seconds for xdg-email to hand the message on. `session`,
// `uiParam`, `flags` and `reserved` are accepted for the original's
// signature; the compose window is always shown.
ULONG MAPISendMail(std::uintptr_t session, std::uintptr_t uiParam, const TMapiMessage& message,
                   ULONG flags, ULONG reserved);
