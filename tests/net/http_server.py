#!/usr/bin/env python3
"""The scripted HTTP server of the HTTP client tests. Prints "PORT <n>",
serves until its standard input closes (or 120 seconds), HTTP/1.0 only.

  /size/N          N bytes of a fixed pattern, with Content-Length
  /short           Content-Length 1000, 500 bytes, then the close
  /nolen/N         N bytes without Content-Length
  /noheader        no status line or header: "<html>" and text
  /redirect?to=X   302 with Location X (&code=301 etc.)
  /echo            the request line and header lines as the body
  /cookies         the echo, with two Set-Cookie lines
  /missing         404 Not Found with a short body
  /stall           the header, then nothing
  /paced/N/B/MS    N blocks of B bytes ("0123456789" repeated), MS
                   milliseconds apart, with Content-Length (/paced-nolen/
                   the same without)
  /hostile/NAME    a reply no sound server makes (HOSTILE below)
  /status/CODE?location=L&body=B
                   a reply with that status, a Location line with L when
                   given (even empty), and B as its body
Every byte received is logged (script_log.py).
Any request whose path is an absolute URL (a proxy request) is echoed,
unless its path is /redirect or /paced (then served as above).
With the argument "ipv6" the server listens on [::1] instead.
"""
import os
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

from script_log import LoggingReader


# Each hostile reply ends when the client goes, or after 30 seconds.
HOSTILE_SECONDS = 30


def endless(wfile, head, piece, pause):
    """Writes head, then piece again and again until the client goes."""
    end = time.monotonic() + HOSTILE_SECONDS
    wfile.write(head)
    while time.monotonic() < end:
        wfile.write(piece)
        wfile.flush()
        if pause:
            time.sleep(pause)


def chunked(parts, last=True, trailer=b""):
    out = b"".join(b"%x;ext=1\r\n%s\r\n" % (len(p), p) for p in parts)
    return out + (b"0\r\n" + trailer + b"\r\n" if last else b"")


OK_HEAD = b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n"
# name: (bytes sent at once, then seconds the connection stays open, or
# an endless (head, piece, pause) writer)
HOSTILE = {
    # Header lines without end: fast (the header's size bound) and slow
    # (the response's time bound).
    "endless-header": ("endless", OK_HEAD, b"X-Fill: " + b"f" * 100 + b"\r\n", 0),
    "slow-header": ("endless", OK_HEAD, b"X-Slow: 1\r\n", 0.2),
    # A body longer than its Content-Length that never ends, and a body
    # without a length that never ends.
    "longer-body": ("endless", OK_HEAD + b"Content-Length: 10\r\n\r\n0123456789", b"x" * 4096, 0.01),
    "endless-body": ("endless", OK_HEAD + b"\r\n", b"y" * 65536, 0),
    # Chunked bodies: whole (the connection stays open behind the last
    # chunk), cut before the last chunk, and a chunk size of 20 digits.
    "chunked": (OK_HEAD + b"Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n" +
                chunked([b"Wiki", b"pedia", b" in\r\n\r\nchunks."], trailer=b"X-Trailer: t\r\n"), 5),
    "chunked-cut": (OK_HEAD + b"Transfer-Encoding: chunked\r\n\r\n" + chunked([b"part"], last=False), 0),
    "chunked-huge": (OK_HEAD + b"Transfer-Encoding: chunked\r\n\r\n" + b"f" * 20 + b"\r\nxx", 0),
    "gzip": (OK_HEAD + b"Transfer-Encoding: gzip\r\n\r\nzz", 0),
    # Headers and a body without a status line.
    "no-status": (b"Content-Type: text/plain\r\nContent-Length: 4\r\n\r\nbody", 0),
    # Status lines that are not well formed: two spaces before the code,
    # four digits, two digits, a letter in the code.
    "two-spaces": (b"HTTP/1.0  404 Not Found\r\nContent-Length: 4\r\n\r\nbody", 0),
    "four-digits": (b"HTTP/1.0 2000\r\nContent-Length: 4\r\n\r\nbody", 0),
    "two-digits": (b"HTTP/1.0 20 OK\r\nContent-Length: 4\r\n\r\nbody", 0),
    "letter": (b"HTTP/1.0 2x0 OK\r\nContent-Length: 4\r\n\r\nbody", 0),
    "no-reason": (b"HTTP/1.0 200\r\nContent-Length: 4\r\n\r\nbody", 0),
    # Chunks without end, as fast as they go.
    "endless-chunks": ("endless", OK_HEAD + b"Transfer-Encoding: chunked\r\n\r\n",
                       b"4000\r\n" + b"c" * 0x4000 + b"\r\n", 0),
    # Interim replies before the final one (the first with a Location line
    # that is no relocation), one that switches protocols, and interim
    # replies without end.
    "continue": (b"HTTP/1.1 100 Continue\r\nLocation: /missing\r\n\r\n"
                 b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 0),
    "processing-404": (b"HTTP/1.1 102 Processing\r\n\r\n"
                       b"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", 0),
    "switching": (b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: other\r\n\r\nother", 0),
    # A redirection that names no place to go, its body a note.
    "moved-nowhere": (b"HTTP/1.0 302 Found\r\nContent-Length: 15\r\n\r\nmoved, nowhere.", 0),
    # Anything but a status line after an interim reply.
    "continue-html": (b"HTTP/1.1 100 Continue\r\n\r\n<html>not a reply", 0),
    "endless-continue": ("endless", b"", b"HTTP/1.1 100 Continue\r\n\r\n", 0),
    # Replies without a body, whatever follows their header.
    "no-content": (b"HTTP/1.0 204 No Content\r\n\r\nthirteen byte", 0),
    "not-modified": (b"HTTP/1.0 304 Not Modified\r\nContent-Length: 13\r\n\r\nthirteen byte", 0),
    # Two Content-Length lines that differ, and two that agree.
    "two-lengths": (OK_HEAD + b"Content-Length: 100\r\nContent-Length: 5\r\n\r\n" + b"l" * 100, 0),
    "same-lengths": (OK_HEAD + b"Content-Length: 5\r\nContent-Length: 5\r\n\r\nfive!", 0),
    # A length of 50 GB, 8 MB of it at once, then nothing.
    "huge-length": (OK_HEAD + b"Content-Length: 50000000000\r\n\r\n" + b"h" * (8 << 20), 5),
    # A relocation whose header also carries a Content-Range.
    "range-relocation": (b"HTTP/1.0 302 Found\r\nLocation: /echo/after-range\r\n"
                         b"Content-Range: bytes 100-200/1000\r\nContent-Length: 0\r\n\r\n", 0),
}


def pattern(n):
    block = bytes(range(256))
    return (block * (n // 256 + 1))[:n]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        self.rfile = LoggingReader(self.rfile)

    def body(self, code, data, length=True, reason=None, extra=()):
        self.send_response(code, reason)
        self.send_header("Content-Type", "application/octet-stream")
        for k, v in extra:
            self.send_header(k, v)
        if length:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def echo(self, extra=()):
        text = self.requestline + "\r\n" + "".join(
            "%s: %s\r\n" % (k, v) for k, v in self.headers.items())
        if self.command == "POST":
            n = int(self.headers.get("Content-Length", "0"))
            text += "BODY " + self.rfile.read(n).decode("latin-1")
        self.body(200, text.encode("latin-1"), extra=extra)

    def hostile(self, how):
        self.close_connection = True
        try:
            if how[0] == "endless":
                endless(self.wfile, *how[1:])
            else:
                self.wfile.write(how[0])
                self.wfile.flush()
                time.sleep(how[1])
        except OSError:
            pass  # the client went: the end of every endless reply

    def do_POST(self):
        url = urlparse(self.path)
        if url.path == "/redirect":
            n = int(self.headers.get("Content-Length", "0"))
            self.rfile.read(n)
            return self.redirect(url)
        self.echo()

    def redirect(self, url):
        # Latin-1: "%F8" in the query is the byte 0xF8 in the Location.
        q = parse_qs(url.query, encoding="latin-1")
        self.send_response(int(q.get("code", ["302"])[0]))
        self.send_header("Location", q["to"][0])
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_HEAD(self):
        self.do_GET()

    def paced(self, p, length):
        n, size, ms = (int(x) for x in p.split("/")[2:5])
        block = (b"0123456789" * (size // 10 + 1))[:size]
        self.send_response(200)
        if length:
            self.send_header("Content-Length", str(n * size))
        self.end_headers()
        self.wfile.flush()
        try:
            for i in range(n):
                if i:
                    time.sleep(ms / 1000.0)
                self.wfile.write(block)
                self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True

    def do_GET(self):
        url = urlparse(self.path)
        p = url.path
        if self.path.startswith("http://") and not (
                p == "/redirect" or p.startswith("/paced")):
            return self.echo()
        if p.startswith("/size/"):
            self.body(200, pattern(int(p[6:])))
        elif p == "/short":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(pattern(500))
        elif p.startswith("/nolen/"):
            self.body(200, pattern(int(p[7:])), length=False)
        elif p == "/noheader":
            self.wfile.write(b"<html>no header\nsecond line</html>")
        elif p == "/redirect":
            self.redirect(url)
        elif p == "/cookies":
            self.echo(extra=(("Set-Cookie", "sid=abc; Path=/"),
                             ("Set-Cookie", "lang=cs")))
        elif p.startswith("/echo") or p.startswith("/dir/") or p.startswith("/new"):
            self.echo()
        elif p.startswith("/paced/"):
            self.paced(p, True)
        elif p.startswith("/paced-nolen/"):
            self.paced(p, False)
        elif p.startswith("/hostile/"):
            self.hostile(HOSTILE[p[9:]])
        elif p.startswith("/status/"):
            q = parse_qs(url.query, keep_blank_values=True)
            extra = (("Location", q["location"][0]),) if "location" in q else ()
            self.body(int(p[8:]), q.get("body", [""])[0].encode("latin-1"), extra=extra)
        elif p == "/missing":
            self.body(404, b"no such document", reason="Not Found")
        elif p == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.end_headers()
            self.wfile.flush()
            time.sleep(30)
        else:
            self.body(404, b"?", reason="Not Found")


class Server6(ThreadingHTTPServer):
    address_family = socket.AF_INET6


def main():
    if sys.argv[1:] == ["ipv6"]:
        server = Server6(("::1", 0), Handler)
    else:
        server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    # A client that closes early (after a 404 header) is no fault here.
    server.handle_error = lambda request, address: None
    print("PORT %d" % server.server_address[1], flush=True)

    def watch_stdin():
        try:
            sys.stdin.read()
        finally:
            os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Timer(120, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
