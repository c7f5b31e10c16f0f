#!/usr/bin/python3
"""Reads a received message with Python's email package, the independent
reader of the SMTP client tests.

  mail_check.py FILE

Prints lines "key<TAB>value": the defects Python finds in any part (names
joined by ","), the decoded subject, from, to and cc, the content type of
the message, the text of the first text part (decoded from its transfer
encoding and charset; as hexadecimal UTF-8) with its charset and transfer
encoding, the length of the longest raw line, and a line "attachment" per
attached file with its name, content type, size and SHA-256 of its bytes.
Texts other than the body are printed as UTF-8.
"""
import email
import hashlib
import sys
from email import policy


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    # A header in UTF-8 (RFC 6532, mail sent under SMTPUTF8) is read as
    # UTF-8 text; the local parts outside ASCII it allows are no defect
    # there, though the package names them one in any header.
    head = raw.split(b"\r\n\r\n", 1)[0]
    allowed = set()
    if not head.isascii():
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            text = None
        if text is not None:
            allowed.add("NonASCIILocalPartDefect")
            msg = email.message_from_string(text, policy=policy.default)
    if not allowed:
        msg = email.message_from_bytes(raw, policy=policy.default)
    defects = []
    text = None
    text_charset = None
    text_encoding = None
    attachments = []
    for part in msg.walk():
        defects += [type(d).__name__ for d in part.defects]
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            data = part.get_payload(decode=True) or b""
            attachments.append({
                "filename": part.get_filename(),
                "type": part.get_content_type(),
                "size": len(data),
                "sha256": hashlib.sha256(data).hexdigest(),
            })
        elif text is None and part.get_content_maintype() == "text":
            text = part.get_content()
            text_charset = part.get_content_charset()
            text_encoding = part.get("Content-Transfer-Encoding")
    for name in ("subject", "from", "to", "cc"):
        value = msg.get(name)
        if value is not None:
            defects += [type(d).__name__ for d in getattr(value, "defects", ())]
    defects = [d for d in defects if d not in allowed]
    out = sys.stdout
    out.write("defects\t%s\n" % ",".join(defects))
    for name in ("subject", "from", "to", "cc"):
        out.write("%s\t%s\n" % (name, str(msg.get(name, "")).replace("\n", " ")))
    out.write("content_type\t%s\n" % msg.get_content_type())
    out.write("text\t%s\n" % (text or "").encode("utf-8").hex())
    out.write("text_charset\t%s\n" % (text_charset or ""))
    out.write("text_encoding\t%s\n" % (text_encoding or ""))
    out.write("longest_line\t%d\n" % max((len(l) for l in raw.split(b"\r\n")), default=0))
    for a in attachments:
        out.write("attachment\t%s\t%s\t%d\t%s\n" % (a["filename"], a["type"], a["size"], a["sha256"]))


if __name__ == "__main__":
    main()
