#!/usr/bin/env python3
"""Reference reader for the mail message tests: Python's email package.

  mail_reference.py corpus DIR   composes a corpus of messages into DIR
                                 (NAME.eml) and writes, for each, what
                                 Python's parser finds in it (NAME.expect)
  mail_reference.py read FILE    prints what Python's parser finds in FILE

The findings are lines "key hex..." with texts in the mail library's system
charset (Windows-1250), so the C++ side compares bytes:
  subject HEX
  from HEX
  to HEX / cc HEX / reply-to HEX / x-priority HEX / message-id HEX
  text HEX                  the text lines (joined with CR LF)
  attachment NAMEHEX BYTESHEX [TYPEHEX]
Text parts without a file name are text; every other leaf part is an
attachment, named by its file name or after the subject (".html" for HTML,
".gif" / ".jpeg" for pictures). Uuencoded blocks inside text ("begin NNN
name" to "end") are attachments too, decoded line by line with binascii;
their lines leave the text, the "end" line stays.
"""
import binascii
import email
import re
import sys
from email import policy
from email.message import EmailMessage
from email.mime.message import MIMEMessage
from email.mime.text import MIMEText

SMTP = policy.SMTP  # CR LF line ends, as mail travels


def sys_text(s):
    return s.encode("cp1250", errors="replace")


def hx(b):
    return b.hex() if b else "-"


def lines_of(text):
    parts = re.split(r"\r\n|\r|\n", text)
    if parts and parts[-1] == "":
        parts.pop()
    return parts


def uu_blocks(lines):
    """Splits uuencoded blocks out of text lines (the library's rule)."""
    found = []
    i = 0
    while i < len(lines):
        m = lines[i]
        if len(m) > 10 and m[:5].lower() == "begin" and m[6:9].isdigit() and 0 < int(m[6:9]) < 777:
            name = m[10:74].strip()
            e = i + 1
            while e < len(lines) and lines[e].strip().lower() != "end":
                e += 1
            data = b""
            for line in lines[i + 1:e]:
                if line == "`" or line == "":
                    if line == "`":
                        break
                    continue
                data += binascii.a2b_uu(line.encode("latin-1"))
            found.append((name, data))
            del lines[i:e]
            continue
        i += 1
    return found


def change_ext(name, ext):
    dot = name.rfind(".")
    cut = max(name.rfind("/"), name.rfind("\\"), name.rfind(":"))
    return (name[:dot] if dot > cut else name) + ext


def findings(raw):
    msg = email.message_from_bytes(raw, policy=policy.default)
    subject = str(msg.get("subject", ""))
    out = [("subject", hx(sys_text(subject)))]
    for key in ("from", "to", "cc", "reply-to", "x-priority", "message-id"):
        if msg.get(key) is not None:
            out.append((key, hx(sys_text(str(msg.get(key))))))
    text_lines = []
    attachments = []
    for part in msg.walk():
        if part.is_multipart() or part.get_content_type() == "message/rfc822":
            continue
        ctype = part.get_content_type()
        name = part.get_filename()
        payload = part.get_payload(decode=True) or b""
        if ctype == "text/plain" and not name:
            charset = part.get_content_charset() or "us-ascii"
            lines = lines_of(payload.decode(charset, errors="replace"))
            for uname, data in uu_blocks(lines):
                attachments.append((uname, data))
            text_lines += lines
            continue
        if not name:
            name = subject
            ext = {"text/html": ".html", "image/jpeg": ".jpeg", "image/gif": ".gif"}.get(ctype)
            if ext:
                name = change_ext(name, ext)
        attachments.append((name, payload))
    out.append(("text", hx(sys_text("\r\n".join(text_lines)))))
    for name, data in attachments:
        out.append(("attachment", hx(sys_text(name)) + " " + hx(data)))
    return out


def write_findings(path, items):
    with open(path, "w") as f:
        for key, value in items:
            f.write(f"{key} {value}\n")


def corpus():
    """Messages as Python's email package composes them (some cut short
    afterwards, as a broken sender or a lost connection would leave them)."""
    pdf = b"%PDF-1.4\n" + bytes(range(256)) * 40 + b"\n%%EOF\n"
    msgs = {}

    m = EmailMessage(policy=SMTP)
    m["Subject"] = "Nabídka osiva – léto"
    m["From"] = "Jan Novák <jan@firma.cz>"
    m["To"] = "Eva Dvořáková <eva@zakaznik.cz>, petr@zakaznik.cz"
    m.set_content("Dobrý den,\nv příloze nabídka.\n_podtržení_ a =rovnítko\n", cte="quoted-printable")
    msgs["qp_text"] = m

    m = EmailMessage(policy=SMTP)
    m["Subject"] = "Cenova nabidka"
    m["From"] = "obchod@firma.cz"
    m["To"] = "a@b.cz"
    m.set_content("V priloze cenova nabidka a kalkulace smesi.\n\n.tecka na zacatku\n")
    m.add_attachment(pdf, maintype="application", subtype="pdf", filename="cennab.pdf")
    m.add_attachment(b"MZ\x90\x00" * 300, maintype="application", subtype="octet-stream",
                     filename="setup.eee")
    m.add_attachment("řádky textu\n" * 3, subtype="plain", filename="Příloha č.1.txt")
    msgs["attachments"] = m

    m = EmailMessage(policy=SMTP)
    m["Subject"] = "Novinky"
    m["From"] = "a@b.cz"
    m.set_content("Prostý text\n")
    m.add_alternative("<p>HTML <b>text</b></p>\n", subtype="html")
    m.add_attachment(b"GIF89a" + bytes(100), maintype="image", subtype="gif")
    m.add_attachment(pdf[:999], maintype="application", subtype="pdf", filename="list.pdf")
    msgs["nested"] = m

    m = EmailMessage(policy=SMTP)
    m["Subject"] = "Odd boundary"
    m["From"] = "a@b.cz"
    m.set_content("first\n")
    m.add_attachment(b"\x00\x01\x02" * 500, maintype="application", subtype="octet-stream",
                     filename="data.bin")
    m.set_boundary("odd boundary'()+_,-./:=?")
    msgs["odd_boundary"] = m

    m = EmailMessage(policy=SMTP)
    m["Subject"] = "Latin 2"
    m["From"] = "a@b.cz"
    m.set_content("Žluťoučký kůň úpěl ďábelské ódy\n", charset="iso-8859-2", cte="base64")
    msgs["base64_text"] = m

    uu = "".join(binascii.b2a_uu(pdf[i:i + 45]).decode("latin-1") for i in range(0, 900, 45))
    m = EmailMessage(policy=SMTP)
    m["Subject"] = "UU"
    m["From"] = "a@b.cz"
    m.set_content("Soubor:\nbegin 644 file.zip\n" + uu + "`\nend\nKonec textu.\n")
    msgs["uuencode"] = m

    m = EmailMessage(policy=SMTP)
    m["Subject"] = "UU bez konce"
    m["From"] = "a@b.cz"
    m.set_content("Soubor:\n\nbegin 644 cut.bin\n" + uu)
    msgs["uuencode_no_end"] = m

    # uuencoded blocks inside a coded text part: found in the decoded text
    # ("=3D" in the quoted-printable form is itself valid uuencode).
    uu_eq = "".join(binascii.b2a_uu(b"\x75\xd7\x5d" * 14 + bytes([i, 0x75, 0xd7])).decode("latin-1")
                    for i in range(3))
    m = EmailMessage(policy=SMTP)
    m["Subject"] = "UU v QP"
    m["From"] = "a@b.cz"
    m.set_content("Soubory:\nbegin 644 a.bin\n" + uu + "`\nend\nbegin 600 b.bin\n" + uu_eq +
                  "`\nend\nKonec.\n", cte="quoted-printable")
    msgs["uuencode_qp"] = m

    m = EmailMessage(policy=SMTP)
    m["Subject"] = "UU v base64"
    m["From"] = "a@b.cz"
    m.set_content("Soubor:\nbegin 644 c.bin\n" + uu_eq + "`\nend\n", cte="base64")
    msgs["uuencode_base64"] = m

    inner = EmailMessage(policy=SMTP)
    inner["Subject"] = "Vnitřní"
    inner["From"] = "x@y.cz"
    inner.set_content("vnitrni text\n")
    inner.add_attachment(b"inner bytes\x00\xff", maintype="application", subtype="octet-stream",
                         filename="inner.bin")
    outer = EmailMessage(policy=SMTP)
    outer["Subject"] = "Preposlano"
    outer["From"] = "a@b.cz"
    outer.set_content("vnejsi text\n")
    outer.make_mixed()
    outer.attach(MIMEMessage(inner, policy=SMTP))
    msgs["embedded"] = outer

    raw = {name: m.as_bytes(policy=SMTP) for name, m in msgs.items()}

    # Cut short: no closing boundary, and a boundary as the very last line.
    base = msgs["attachments"]
    b = base.get_boundary().encode()
    full = raw["attachments"]
    raw["no_closing_boundary"] = full[:full.rindex(b"--" + b + b"--")]
    raw["boundary_last_line"] = full[:full.rindex(b"--" + b + b"--")] + b"--" + b + b"\r\n"

    # A text part with a mailbox line and a plain text/plain message of
    # another charset, made by hand as old mailers write them.
    t = MIMEText("Dobrý den\n", "plain", "windows-1250")
    t["Subject"] = "=?windows-1250?Q?P=F8=EDloha?= k =?utf-8?B?b2JqZWRuw6F2Y2U=?="
    t["From"] = "\"Novak, Jan\" <jan@firma.cz>"
    raw["encoded_subject"] = t.as_bytes(policy=SMTP)
    return raw


def main():
    if sys.argv[1] == "corpus":
        folder = sys.argv[2]
        for name, data in corpus().items():
            with open(f"{folder}/{name}.eml", "wb") as f:
                f.write(data)
            write_findings(f"{folder}/{name}.expect", findings(data))
    elif sys.argv[1] == "read":
        with open(sys.argv[2], "rb") as f:
            for key, value in findings(f.read()):
                print(key, value)


if __name__ == "__main__":
    main()
