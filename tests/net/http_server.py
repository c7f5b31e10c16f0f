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
Any request whose path is an absolute URL (a proxy request) is echoed.
"""
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse


def pattern(n):
    block = bytes(range(256))
    return (block * (n // 256 + 1))[:n]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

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

    def do_POST(self):
        url = urlparse(self.path)
        if url.path == "/redirect":
            n = int(self.headers.get("Content-Length", "0"))
            self.rfile.read(n)
            return self.redirect(url)
        self.echo()

    def redirect(self, url):
        q = parse_qs(url.query)
        self.send_response(int(q.get("code", ["302"])[0]))
        self.send_header("Location", q["to"][0])
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        if self.path.startswith("http://"):
            return self.echo()
        url = urlparse(self.path)
        p = url.path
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


def main():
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
