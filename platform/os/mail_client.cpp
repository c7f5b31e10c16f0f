/*
 * Turns a message into an xdg-email command line, runs it and translates the outcome into MAPI
 * codes. Options and attachments are gathered first, then the recipients, and the program starts
 * only after each of them has passed its checks, so an early return leaves nothing running.
 */
#include "platform/os/mail_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/process.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"

namespace {

std::string BareAddress(const std::string& address) {
  std::string a = Trim(address);
  // The prefix matches in any letter case, and the second Trim drops blanks after it: "smtp: a@b"
  // becomes "a@b".
  if (a.size() >= 5 && UpperCase(a.substr(0, 5)) == "SMTP:") a = Trim(a.substr(5));
  return a;
}

}  // namespace

bool MapiAvailable() { return !FindProgramInPath("xdg-email").empty(); }

ULONG MAPISendMail(std::uintptr_t, std::uintptr_t, const TMapiMessage& message, ULONG, ULONG) {
  std::string program = FindProgramInPath("xdg-email");
  if (program.empty()) return MAPI_E_FAILURE;
  std::vector<std::string> words{SystemPath(program), "--utf8"};
  if (!message.Subject.empty()) words.insert(words.end(), {"--subject", message.Subject});
  if (!message.NoteText.empty()) words.insert(words.end(), {"--body", message.NoteText});
  for (const TMapiFileDesc& f : message.Files) {
    std::string path = MapFilePath(ExpandFileName(f.PathName));
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return MAPI_E_ATTACHMENT_NOT_FOUND;
    if (!S_ISREG(st.st_mode) || access(path.c_str(), R_OK) != 0)
      return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    words.insert(words.end(), {"--attach", SystemPath(path)});
  }
  std::vector<std::string> to;
  for (const TMapiRecipDesc& r : message.Recips) {
    // Name stands in only when Address has no characters at all; an Address of blanks is trimmed
    // to nothing and refused below.
    std::string address = BareAddress(r.Address.empty() ? r.Name : r.Address);
    if (address.empty() || address.find_first_of("\r\n") != std::string::npos)
      return MAPI_E_INVALID_RECIPS;
    // An address must not be taken for an option of xdg-email.
    if (address[0] == '-') return MAPI_E_INVALID_RECIPS;
    switch (r.RecipClass) {
      case MAPI_TO:
        // xdg-email takes its main recipients as plain arguments without an option, so they are
        // held back and appended after all options.
        to.push_back(address);
        break;
      case MAPI_CC:
        words.insert(words.end(), {"--cc", address});
        break;
      case MAPI_BCC:
        words.insert(words.end(), {"--bcc", address});
        break;
      default:
        return MAPI_E_BAD_RECIPTYPE;
    }
  }
  words.insert(words.end(), to.begin(), to.end());
  auto process = StartProgram(words, true);
  if (!process) return MAPI_E_FAILURE;
  // A client that keeps xdg-email waiting has its window open.
  if (!process->Wait(30000)) return SUCCESS_SUCCESS;
  // Exit code 2 is xdg-email's own report that a file passed to it did not exist, which can still
  // happen if an attachment vanishes after the check above.
  switch (process->ExitCode()) {
    case 0:
      return SUCCESS_SUCCESS;
    case 2:
      return MAPI_E_ATTACHMENT_NOT_FOUND;
    default:
      return MAPI_E_FAILURE;
  }
}
