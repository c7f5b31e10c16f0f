// Feeds arbitrary bytes to the message parser and the header routines. The
// first byte chooses what the rest goes to; the parser must neither crash,
// hang nor read outside the lines it is given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/attached_file.h"
#include "net/base64_stream.h"
#include "net/mail_message.h"
#include "net/mime_error.h"
#include "net/mime_headers.h"
#include "net/quoted_printable.h"
#include "platform/rtl/string_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
    case 1: {
      TStringList lines;
      lines.SetText(text);
      TMailMsg msg;
      try {
        msg.SetRawMail(&lines);
      } catch (const EMimeError&) {
        // Parts nested too deeply.
      }
      for (int i = 0; i < msg.AttachedFiles()->Count(); ++i)
        msg.AttachedFiles()->GetItem(i)->GetBody();
      break;
    }
    case 2:
      DecodeHeaderWords(text);
      NormalizeAddressList(text);
      HeaderParamValue(text, "filename");
      ExtractBoundary(text);
      AddressOf(text, true);
      DisplayNameOf(text, true);
      ReplyNumber(text, 2, 0);
      IsDottedQuad(text);
      break;
    case 3: {
      DecodeQuotedPrintable(text);
      DecodeQuotedPrintableBody(text);
      DecodeBase64Text(text);
      TAttachedFile file;
      file.EncodedLines()->SetText(text);
      try {
        file.UUDecode();
      } catch (const EMimeError&) {
        // "Oops...": a character outside the uuencode alphabet.
      }
      break;
    }
  }
  return 0;
}
