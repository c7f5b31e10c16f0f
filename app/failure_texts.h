#pragma once
// What the program says when something outside it fails (a printer, the
// mail server, a new folder, the database): in Czech what happened and what
// the user can do, with the library's own text after it as the detail.
//
// Thread rule: plain texts, any thread.

#include <string>

class Exception;

// Czech text, then the library's own text as its detail after an empty
// line ("" adds nothing). A line of the detail made of a socket error
// ("500 Connection refused (Winsock error #10061)") says the system's
// reason in Czech instead ("Spojení bylo odmítnuto (ECONNREFUSED)").
std::string WithDetail(const std::string& Text, const std::string& Detail);

// A print that failed, from the report engine's reason; the detail says
// that reason in Czech, with the print scheduler's status name where the
// scheduler gave one ("... (server-error-not-accepting-jobs)").
std::string PrintFailureText(const std::string& Reason);

// A mail that did not go out, from the mail client's error line; Host is the
// mail server named in the settings.
std::string MailFailureText(const std::string& Host, const std::string& Error);

// A mail address that cannot go out as written (the mail client refused
// it before anything was sent: letters outside ASCII before "@" where the
// server takes no such address, or a domain that is no valid name), from
// the address as written and the client's error line.
std::string UnusableAddressText(const std::string& Address, const std::string& Error);

// A new folder that could not be made: the name typed and the system's
// error number (EINVAL for a name with "/", which would reach into another
// folder).
std::string FolderFailureText(const std::string& Name, int Error);

// An error that escaped a command, as the main message dialog says it.
std::string ProgramErrorText(const Exception& E);
