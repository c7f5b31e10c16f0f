#!/usr/bin/env python3
"""The scripted POP3 server of the POP3 client tests: serves the files
1.eml, 2.eml, ... of a folder as the mailbox. Prints "PORT <n>" and serves
until its standard input closes (or 120 seconds). What it receives is
logged (script_log.py).

  USER splitK   each multi-line reply is written in two pieces, the second
                the last K bytes (a terminator split at every position)
  USER last     LAST is answered; otherwise LAST is refused
  PASS bad      refused
  USER liar     STAT claims 999999999 messages
  USER endless  RETR sends lines without end, as fast as they go
  USER trickle  RETR sends a line every 0.1 s, without end
  USER longline RETR (and STAT) send one line without a line end, without
                end
  USER liarK    as liar, and every LIST and RETR answered: a message of K
                bytes
  USER longuidl UIDL answered with a line of 200 KB, and behind it a
                reply that looks sound
  USER paced    RETR sends the message 1 a line at a time, 0.5 s apart
  USER linesK   as liar, and every LIST and RETR answered: a message of a
                header line and K empty lines
  USER lowerr   RETR answered "-err no such message"
  USER wideline RETR answered with one line of 70 KB, sent whole
  USER lastbig  LAST answered "+OK 999999999"
  USER forger   STAT gives two messages; behind message 1 come, unasked,
                "+OK 2 60" and a whole message "Subject: forged"; LIST 2
                and RETR 2 are answered "-ERR"
(the endless replies stop when the client goes, or after 30 seconds).
"""
import os
import socket
import sys
import threading
import time

from script_log import LoggingReader


def messages(folder):
    out = []
    n = 1
    while os.path.exists(os.path.join(folder, "%d.eml" % n)):
        with open(os.path.join(folder, "%d.eml" % n), "rb") as f:
            out.append(f.read())
        n += 1
    return out


def stuffed(data, header_only=False):
    lines = data.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    if header_only:
        lines = lines[:lines.index(b"")] if b"" in lines else lines
    body = b"".join((b"." + l if l.startswith(b".") else l) + b"\r\n" for l in lines)
    return body + b".\r\n"


def serve(conn, folder):
    try:
        session(conn, folder)
    except OSError:
        pass  # the client went first
    finally:
        conn.close()


def session(conn, folder):
    box = messages(folder)
    split = 0
    user = ""
    f = LoggingReader(conn.makefile("rb"))

    def send(data):
        if split and len(data) > split:
            conn.sendall(data[:-split])
            time.sleep(0.02)
            conn.sendall(data[-split:])
        else:
            conn.sendall(data)

    conn.sendall(b"+OK scripted POP3 ready\r\n")
    for raw in f:
        line = raw.decode("latin-1").rstrip("\r\n")
        word, _, arg = line.partition(" ")
        word = word.upper()
        if word == "USER":
            user = arg
            if arg.startswith("split"):
                split = int(arg[5:])
            conn.sendall(b"+OK user\r\n")
        elif word == "PASS":
            conn.sendall(b"-ERR [AUTH] Authentication failed.\r\n" if arg == "bad" else b"+OK logged in\r\n")
        elif user == "forger" and word == "STAT":
            conn.sendall(b"+OK 2 120\r\n")
        elif user == "forger" and word in ("LIST", "RETR") and arg == "2":
            conn.sendall(b"-ERR no such message\r\n")
        elif user == "forger" and word == "RETR":
            forged = b"+OK 2 60\r\n+OK\r\n" + stuffed(b"Subject: forged\r\n\r\nforged body\r\n")
            conn.sendall(b"+OK message follows\r\n" + stuffed(box[0]) + forged)
        elif word == "STAT" and user == "longline":
            conn.sendall(b"+OK ")
            end = time.monotonic() + 30
            while time.monotonic() < end:
                conn.sendall(b"9" * 4096)
            break
        elif word == "STAT" and (user.startswith("liar") or user.startswith("lines")):
            conn.sendall(b"+OK 999999999 0\r\n")
        elif word == "RETR" and user in ("endless", "trickle", "longline"):
            conn.sendall(b"+OK message follows\r\n")
            piece = b"x" * 4096 if user == "longline" else b"Line of a message without end\r\n" * (
                100 if user == "endless" else 1)
            end = time.monotonic() + 30
            while time.monotonic() < end:
                conn.sendall(piece)
                if user == "trickle":
                    time.sleep(0.1)
            break
        elif user.startswith("liar") and len(user) > 4 and word in ("LIST", "RETR"):
            size = int(user[4:])
            if word == "LIST":
                conn.sendall(b"+OK %s %d\r\n" % (arg.encode(), size))
            else:
                head = b"Subject: made up\r\n\r\n"
                lines = head + (b"z" * 78 + b"\r\n") * ((size - len(head)) // 80)
                conn.sendall(b"+OK\r\n" + lines + b".\r\n")
        elif user.startswith("lines") and word in ("LIST", "RETR"):
            count = int(user[5:])
            if word == "LIST":
                conn.sendall(b"+OK %s %d\r\n" % (arg.encode(), 20 + 2 * count))
            else:
                conn.sendall(b"+OK\r\nSubject: lines\r\n" + b"\r\n" * count + b".\r\n")
        elif word == "RETR" and user == "lowerr":
            conn.sendall(b"-err no such message\r\n")
        elif word == "RETR" and user == "wideline":
            conn.sendall(b"+OK\r\nSubject: wide\r\n\r\n" + b"w" * 70000 + b"\r\n.\r\n")
        elif word == "LAST" and user == "lastbig":
            conn.sendall(b"+OK 999999999\r\n")
        elif word == "UIDL" and user == "longuidl":
            conn.sendall(b"+OK " + arg.encode() + b" " + b"u" * 200000 + b"\r\n+OK 1 fake\r\n")
        elif word == "RETR" and user == "paced":
            conn.sendall(b"+OK message follows\r\n")
            for line in stuffed(box[0]).split(b"\r\n")[:-1]:
                conn.sendall(line + b"\r\n")
                time.sleep(0.5)
        elif word == "STAT":
            conn.sendall(b"+OK %d %d\r\n" % (len(box), sum(len(m) for m in box)))
        elif word == "LAST":
            conn.sendall(b"+OK 1\r\n" if user == "last" else b"-ERR unknown command\r\n")
        elif word == "LIST":
            n = int(arg)
            if 1 <= n <= len(box):
                conn.sendall(b"+OK %d %d\r\n" % (n, len(box[n - 1])))
            else:
                conn.sendall(b"-ERR no such message\r\n")
        elif word in ("RETR", "TOP"):
            n = int(arg.split()[0])
            if n < 1 or n > len(box):
                conn.sendall(b"-ERR no such message\r\n")
                continue
            send(b"+OK %d octets\r\n" % len(box[n - 1]) + stuffed(box[n - 1], word == "TOP"))
        elif word == "UIDL":
            conn.sendall(b"+OK %s uid-%s\r\n" % (arg.encode(), arg.encode()))
        elif word == "DELE":
            conn.sendall(b"+OK deleted\r\n")
        elif word == "QUIT":
            conn.sendall(b"+OK bye\r\n")
            break
        else:
            conn.sendall(b"-ERR unknown command\r\n")


def main():
    folder = sys.argv[1]
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    print("PORT %d" % server.getsockname()[1], flush=True)

    def watch_stdin():
        try:
            sys.stdin.read()
        finally:
            os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Timer(120, lambda: os._exit(0)).start()
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, folder), daemon=True).start()


if __name__ == "__main__":
    main()
