#!/usr/bin/python3
"""The oracle of the mail round trip: reads messages with Python's email
package and compares what it reads with what the test set.

  mail_roundtrip.py EXPECT...

Each EXPECT file names what one message should hold, a line each:
  message PATH              the file the mail server stored
  subject HEX               the subject (hexadecimal Windows-1250)
  from NAME ADDRESS         the sender (both hexadecimal; "-" is empty)
  to NAME ADDRESS           one element of To (CC, Reply-To: cc, reply-to)
  text HEX                  the text part, its lines joined by LF
  attachment NAME SHA256    an attached file: its name and the digest of
                            its bytes
Display names are compared without blanks at their ends (a name of blanks
is no name), a run of white space taken for one blank (see same_name). A domain with letters outside ASCII is expected in its IDNA form: the
labels the reader finds are decoded by Punycode and compared, in lower
case, with the domain set. Besides, no line of the message may be longer
than 998 bytes, and the reader must find no defect.

Prints "ok PATH" or "FAIL PATH: what differs" for each file; exits 0.
"""
import email
import hashlib
import re
import sys
from email import policy


def text_of(hexed):
    return "" if hexed == "-" else bytes.fromhex(hexed).decode("cp1250")


def domain_read(domain):
    labels = []
    for label in domain.split("."):
        if label.lower().startswith("xn--"):
            try:
                label = label[4:].encode("ascii").decode("punycode")
            except (UnicodeError, ValueError):
                return "<bad punycode %s>" % label
        labels.append(label)
    return ".".join(labels)


def address_expected(address):
    local, at, domain = address.rpartition("@")
    if not at:
        return address
    if domain.isascii():
        return address
    return local + "@" + domain.lower()


def name_of(text):
    return re.sub(r"\s+", " ", text).strip(" ")


def same_name(got, expected, words):
    """Whether a display name read equals the one set. The package keeps the
    blank between two encoded words of a name (RFC 2047, 6.2, drops it; it
    does so in an unstructured field such as Subject), and reads a run of
    white space (tabs and no-break spaces too) in an encoded name as one
    blank (name_of): a blank it put at most at each boundary
    between `words` encoded words is no difference."""
    if got == expected:
        return True
    extra = got.count(" ") - expected.count(" ")
    return (0 < extra < words and got.replace(" ", "") == expected.replace(" ", ""))


def addresses_read(msg, name, raw_field):
    header = msg.get(name)
    if header is None:
        return [], []
    out = []
    for a in header.addresses:
        address = a.username + ("@" + domain_read(a.domain) if a.domain else "")
        out.append((name_of(a.display_name), address))
    return out, [type(d).__name__ for d in getattr(header, "defects", ())]


def same_addresses(got, expected, raw_field):
    words = raw_field.count("?=")
    return len(got) == len(expected) and all(
        g[1] == e[1] and same_name(g[0], e[0], words) for g, e in zip(got, expected))


def check(path):
    expected = {"to": [], "cc": [], "reply-to": [], "from": [], "attachment": []}
    message = None
    for line in open(path, encoding="ascii").read().splitlines():
        key, _, rest = line.partition(" ")
        if key == "message":
            message = rest
        elif key in ("subject", "text"):
            expected[key] = text_of(rest)
        elif key in ("to", "cc", "reply-to", "from"):
            name, address = rest.split(" ")
            expected[key].append((name_of(text_of(name)), address_expected(text_of(address))))
        elif key == "attachment":
            name, digest = rest.split(" ")
            # The package reads a file name without blanks at its ends.
            expected[key].append((text_of(name).strip(), digest))
    with open(message, "rb") as f:
        raw = f.read()
    problems = []
    longest = max((len(l) for l in raw.split(b"\r\n")), default=0)
    if longest > 998:
        problems.append("a line of %d bytes" % longest)
    msg = email.message_from_bytes(raw, policy=policy.default)
    defects = []
    for part in msg.walk():
        defects += [type(d).__name__ for d in part.defects]
    subject = msg.get("subject")
    if subject is not None:
        defects += [type(d).__name__ for d in getattr(subject, "defects", ())]
    if str(subject if subject is not None else "") != expected.get("subject", ""):
        problems.append("subject %r, set %r" % (str(subject), expected.get("subject", "")))
    plain = email.message_from_bytes(raw, policy=policy.compat32)
    for name in ("from", "to", "cc", "reply-to"):
        raw_field = str(plain.get(name, ""))
        got, bad = addresses_read(msg, name, raw_field)
        defects += bad
        if not same_addresses(got, expected[name], raw_field):
            problems.append("%s %r, set %r" % (name, got, expected[name]))
    text = None
    attachments = []
    for part in msg.walk():
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            data = part.get_payload(decode=True) or b""
            attachments.append((part.get_filename(), hashlib.sha256(data).hexdigest()))
            if attachments[-1][0] is None:
                attachments[-1] = ("<no name>", attachments[-1][1])
        elif text is None and part.get_content_maintype() == "text":
            text = part.get_content().replace("\r\n", "\n")
    if "text" in expected and text != expected["text"]:
        problems.append("text %r, set %r" % (text, expected["text"]))
    if attachments != expected["attachment"]:
        problems.append("attachments %r, set %r" % (attachments, expected["attachment"]))
    if defects:
        problems.append("defects " + ",".join(defects))
    return problems


def main():
    for path in sys.argv[1:]:
        try:
            problems = check(path)
        except Exception as e:  # a message the reader cannot take at all
            problems = ["reader failed: %s: %s" % (type(e).__name__, e)]
        if problems:
            print("FAIL %s: %s" % (path, "; ".join(problems)))
        else:
            print("ok %s" % path)


if __name__ == "__main__":
    main()
