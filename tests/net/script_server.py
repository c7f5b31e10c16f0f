#!/usr/bin/env python3
"""Scripted servers of the socket and FTP client tests: the faults a real
server does not produce. Listens on a free loopback port, prints
"PORT <n>", serves connections by the mode given, and ends when its
standard input closes (the test went) or after 120 seconds. What an FTP
session or a SOCKS proxy receives is logged (script_log.py).

Modes:
  socks4 CODE         SOCKS 4 reply 0, CODE; when granted, echoes
  socks5 CODE [TYPE]  SOCKS 5: method 0, then reply CODE with address TYPE
                      (1: IPv4, 3: a name, 4: IPv6 ::1, 5: a name of 255
                      bytes), and when granted "DATA" behind it; when
                      granted, echoes
  socks5-method M     SOCKS 5: answers the method offer with 5, M
  socks5-version      SOCKS 5: answers the method offer with 4, 0
  socks5-auth OK      SOCKS 5: wants user/password (method 2); answers the
                      user-code request one byte at a time with 1, OK
  chunks HEX,HEX,...  sends each piece as its own write, then closes
  stall               accepts and says nothing
  ftp                 a small FTP server with odd replies (see FtpSession)
"""
import os
import socket
import struct
import sys
import threading
import time

from script_log import log_received


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        part = conn.recv(n - len(data))
        if not part:
            raise EOFError
        log_received(part)
        data += part
    return data


def read_until_zero(conn):
    data = b""
    while True:
        c = read_exact(conn, 1)
        if c == b"\0":
            return data
        data += c


def echo(conn):
    while True:
        data = conn.recv(65536)
        if not data:
            return
        log_received(data)
        conn.sendall(data)


def socks4(conn, code):
    head = read_exact(conn, 8)
    read_until_zero(conn)  # user id
    if head[4:7] == b"\0\0\0" and head[7] != 0:
        read_until_zero(conn)  # 4A host name
    conn.sendall(bytes([0, code, 0, 0, 0, 0, 0, 0]))
    if code == 90:
        echo(conn)


def socks5_offer(conn):
    ver, n = read_exact(conn, 2)
    read_exact(conn, n)


def socks5_request(conn):
    head = read_exact(conn, 4)
    if head[3] == 3:
        n = read_exact(conn, 1)[0]
        read_exact(conn, n)
    elif head[3] == 1:
        read_exact(conn, 4)
    read_exact(conn, 2)


def socks5(conn, code, atype):
    socks5_offer(conn)
    conn.sendall(bytes([5, 0]))
    socks5_request(conn)
    if atype in (3, 5):
        name = b"bound.example" if atype == 3 else b"b" * 251 + b".net"
        reply = bytes([5, code, 0, 3, len(name)]) + name + bytes([0x12, 0x34])
    elif atype == 4:
        reply = bytes([5, code, 0, 4]) + bytes(15) + bytes([1, 0x12, 0x34])
    else:
        reply = bytes([5, code, 0, 1, 127, 0, 0, 1, 0x12, 0x34])
    if code == 0:
        reply += b"DATA"
    conn.sendall(reply)
    if code == 0:
        echo(conn)


def socks5_auth(conn, ok):
    socks5_offer(conn)
    conn.sendall(bytes([5, 2]))
    ver, ulen = read_exact(conn, 2)
    read_exact(conn, ulen)
    plen = read_exact(conn, 1)[0]
    read_exact(conn, plen)
    conn.sendall(bytes([1]))
    time.sleep(0.2)
    conn.sendall(bytes([0 if ok else 1]))
    if ok:
        socks5_request(conn)
        conn.sendall(bytes([5, 0, 0, 1, 127, 0, 0, 1, 0, 1]))
        echo(conn)


class FtpSession:
    """Logs in any user: USER "skip" gets 230 at once, PASS "bad" gets 530.
    PASV names a port nobody listens on (a refused data connection) unless
    the user is "data" (or "elsewhere": the reply names 10.255.0.1, a host
    other than the server's); RETR "short" sends part of a file, closes the
    data connection and answers 426; RETR "reset" sends the whole file,
    answers 226 and resets the data connection; RETR "reset-short" sends
    half of what its 150 reply announces, then the same; "long" makes a
    reply line of 5000 bytes without a line end, "endless" a reply of
    continuation lines without end; "stall" gets no answer at all. SIZE "huge" answers 213 and 30 digits,
    "neg" 213 -5, "hex" 213 0x10. RETR "endless" sends 16 MB as fast as
    they go (426 when the client breaks the data connection off), "trickle"
    1000 bytes every 0.2 s without end, "short-announced" 100 bytes of the
    200 its 150 reply announces with a clean close and 226, "announced-big"
    a 150 reply announcing 999999999999 bytes. CWD, DELE, MKD, RMD, RNFR,
    RNTO and SYST are answered as done. User "pasv-bare" gets a passive reply
    without parentheses, "pasv-octet" one with an octet of 300. After PORT
    the file goes over an active connection from 127.0.0.1; for user
    "active-stranger" one from 127.0.0.2 with other bytes comes first."""

    def __init__(self, conn):
        self.conn = conn
        self.user = ""
        self.listener = None
        self.active = None

    def send(self, text):
        self.conn.sendall(text.encode())

    def run(self):
        self.send("220-Scripted server\r\n220-second line\r\n220 ready\r\n")
        buf = b""
        while True:
            data = self.conn.recv(4096)
            if not data:
                return
            log_received(data)
            buf += data
            while b"\r\n" in buf:
                line, buf = buf.split(b"\r\n", 1)
                if not self.command(line.decode("latin-1")):
                    return

    def pasv(self):
        if self.user == "elsewhere":
            self.send("227 Entering Passive Mode (10,255,0,1,200,10)\r\n")
            return
        if self.user == "pasv-octet":
            self.send("227 Entering Passive Mode (127,0,0,1,300,10)\r\n")
            return
        if self.user in ("data", "pasv-bare"):
            self.listener = socket.socket()
            self.listener.bind(("127.0.0.1", 0))
            self.listener.listen(1)
            port = self.listener.getsockname()[1]
        else:
            s = socket.socket()
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
            s.close()  # nobody listens there any more
        if self.user == "pasv-bare":
            self.send("227 Entering Passive Mode 127,0,0,1,%d,%d\r\n" % (port // 256, port % 256))
        else:
            self.send("227 Entering Passive Mode (127,0,0,1,%d,%d)\r\n" % (port // 256, port % 256))

    def active_retr(self):
        host, port = self.active
        self.active = None
        self.send("150 opening\r\n")
        if self.user == "active-stranger":
            try:
                stranger = socket.create_connection((host, port), 2, ("127.0.0.2", 0))
                stranger.sendall(b"s" * 100)
                time.sleep(0.3)
                stranger.close()
            except OSError:
                pass
        try:
            data = socket.create_connection((host, port), 2, ("127.0.0.1", 0))
            data.sendall(b"y" * 100)
            data.close()
        except OSError:
            pass
        self.send("226 done\r\n")

    def command(self, line):
        word, _, arg = line.partition(" ")
        word = word.upper()
        if word == "USER":
            self.user = arg
            if arg == "skip":
                self.send("230 logged in without a password\r\n")
            elif arg == "long":
                self.send("331 password\r\n")
            else:
                self.send("331 password please\r\n")
        elif word == "PASS":
            if self.user == "long":
                self.send("230 " + "x" * 5000)
            elif self.user == "endless":
                end = time.monotonic() + 30
                while time.monotonic() < end:
                    self.send("230-and more\r\n" * 100)
            elif arg == "bad":
                self.send("530 Login incorrect.\r\n")
            else:
                self.send("230 ok\r\n")
        elif word == "PASV":
            self.pasv()
        elif word == "PORT":
            n = [int(x) for x in arg.split(",")]
            self.active = ("%d.%d.%d.%d" % tuple(n[:4]), n[4] * 256 + n[5])
            self.send("200 PORT ok\r\n")
        elif word == "SIZE":
            if arg == "huge":
                self.send("213 " + "9" * 30 + "\r\n")
            elif arg == "neg":
                self.send("213 -5\r\n")
            elif arg == "hex":
                self.send("213 0x10\r\n")
            else:
                self.send("213 100\r\n")
        elif word == "TYPE":
            self.send("200 type set\r\n")
        elif word == "RETR":
            if arg == "stall":
                return True
            if self.active:
                self.active_retr()
                return True
            if self.listener is None:
                return True  # the client's refused connection ends it
            if arg == "reset-short":
                self.send("150 opening (100 bytes)\r\n")
            elif arg == "short-announced":
                self.send("150 opening (200 bytes)\r\n")
            elif arg == "announced-big":
                # The client refuses the file on this reply: no data
                # connection is waited for.
                self.send("150 opening (999999999999 bytes)\r\n")
                self.listener.close()
                self.listener = None
                return True
            else:
                self.send("150 opening\r\n")
            # A client that never connects does not hold the session.
            self.listener.settimeout(30)
            data, _ = self.listener.accept()
            if arg in ("endless", "trickle"):
                try:
                    end = time.monotonic() + 30
                    sent = 0
                    piece = b"e" * (65536 if arg == "endless" else 1000)
                    while time.monotonic() < end and sent < (16 << 20):
                        data.sendall(piece)
                        sent += len(piece)
                        if arg == "trickle":
                            time.sleep(0.2)
                    data.close()
                    self.send("226 done\r\n")
                except OSError:
                    data.close()
                    self.send("426 Connection closed; transfer aborted.\r\n")
            elif arg in ("reset", "reset-short"):
                # The whole reply first, then a reset instead of a close.
                data.sendall(b"r" * (100 if arg == "reset" else 50))
                time.sleep(0.1)
                self.send("226 done\r\n")
                time.sleep(0.1)
                data.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                struct.pack("ii", 1, 0))
                data.close()
            elif arg == "short":
                data.sendall(b"x" * 1000)
                data.close()
                self.send("426 Connection closed; transfer aborted.\r\n")
            else:
                data.sendall(b"y" * 100)
                data.close()
                self.send("226 done\r\n")
            self.listener.close()
            self.listener = None
        elif word in ("CWD", "DELE", "RMD", "RNTO"):
            self.send("250 %s done\r\n" % word)
        elif word == "MKD":
            self.send('257 "%s" created\r\n' % arg)
        elif word == "RNFR":
            self.send("350 ready for RNTO\r\n")
        elif word == "SYST":
            self.send("215 UNIX Type: L8\r\n")
        elif word == "QUIT":
            self.send("221 bye\r\n")
            return False
        else:
            self.send("502 not here\r\n")
        return True


def serve(conn, mode, args):
    try:
        if mode == "socks4":
            socks4(conn, int(args[0]))
        elif mode == "socks5":
            socks5(conn, int(args[0]), int(args[1]) if len(args) > 1 else 1)
        elif mode == "socks5-method":
            socks5_offer(conn)
            conn.sendall(bytes([5, int(args[0])]))
            conn.recv(100)
        elif mode == "socks5-version":
            socks5_offer(conn)
            conn.sendall(bytes([4, 0]))
            conn.recv(100)
        elif mode == "socks5-auth":
            socks5_auth(conn, args[0] == "1")
        elif mode == "chunks":
            for piece in args[0].split(","):
                conn.sendall(bytes.fromhex(piece))
                time.sleep(0.05)
            conn.shutdown(socket.SHUT_WR)
            conn.recv(100)
        elif mode == "stall":
            while conn.recv(4096):
                pass
        elif mode == "ftp":
            FtpSession(conn).run()
    except (EOFError, OSError):
        pass
    finally:
        conn.close()


def main():
    mode, args = sys.argv[1], sys.argv[2:]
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
        threading.Thread(target=serve, args=(conn, mode, args), daemon=True).start()


if __name__ == "__main__":
    main()
