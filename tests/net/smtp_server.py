#!/usr/bin/python3
"""SMTP server of the SMTP client tests, made with aiosmtpd and handlers of
our own.

  smtp_server.py DIR [LIFETIME [HOST PORT]]

Listens on a free loopback port (on HOST and PORT when given: a program
that always asks port 25 finds it on a loopback address of its own) and
prints "PORT <n>" when ready. It stops
when its standard input closes (the test ends) or after LIFETIME seconds
(120 by default), whichever comes first.

Every session greets with a greeting of three lines. What a session does
beyond the usual is chosen by the name the client gives in HELO or EHLO:
  noehlo     EHLO is refused with 502 (HELO works)
  longline   the EHLO reply carries a line of 5000 characters
  nodata     the DATA command is refused with 554
  hangup     the connection is closed right after the 354 reply to DATA
  stall      the reply to the final "." comes after 20 seconds
  utf8...    the EHLO reply offers SMTPUTF8 (no other session does, and
             MAIL FROM with SMTPUTF8 is refused there)
Recipients whose local part begins with "bad" are refused with 550.
AUTH PLAIN, LOGIN and CRAM-MD5 accept the user "jan" with the password
"tajne heslo"; the CRAM-MD5 challenge is the one of RFC 2195.

What happens is written to DIR/events.log, one JSON object per line
(session number, event, details), the bytes received (every session's, as
they came) are appended to DIR/received.log, and every message accepted is
stored as
DIR/<n>.eml (the bytes received, transparency dots removed) with
DIR/<n>.json (envelope sender and recipients, session name).
"""
import asyncio
import hashlib
import hmac
import json
import os
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

USER = b"jan"
PASSWORD = b"tajne heslo"
CHALLENGE = b"<1896.697170952@postoffice.reston.mci.net>"

directory = sys.argv[1]
lifetime = float(sys.argv[2]) if len(sys.argv) > 2 else 120.0
listen = (sys.argv[3], int(sys.argv[4])) if len(sys.argv) > 4 else ("127.0.0.1", 0)
counter = {"session": 0, "message": 0}


def log(session, event, **details):
    with open(os.path.join(directory, "events.log"), "a") as f:
        f.write(json.dumps({"session": session, "event": event, **details}) + "\n")


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == USER \
        and auth_data.password == PASSWORD
    log(session.number, "auth", mechanism=mechanism, ok=ok)
    return AuthResult(success=ok, handled=False)


class Handler:
    async def handle_HELO(self, server, session, envelope, hostname):
        session.host_name = hostname
        log(session.number, "helo", name=hostname)
        return "250 {}".format(server.hostname)

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        log(session.number, "ehlo", name=hostname)
        session.utf8 = hostname.startswith("utf8")
        if not session.utf8:
            responses = [r for r in responses if r[4:] != "SMTPUTF8"]
        if hostname == "noehlo":
            session.host_name = None
            session.extended_smtp = False
            return ["502 5.5.2 EHLO not implemented here"]
        session.host_name = hostname
        if hostname == "longline":
            return ["250 " + "x" * 5000]
        return responses

    async def handle_MAIL(self, server, session, envelope, address, options):
        log(session.number, "mail", address=address, options=options)
        if "SMTPUTF8" in options and not getattr(session, "utf8", False):
            return "555 5.5.4 SMTPUTF8 not offered"
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        ok = not address.split("@")[0].startswith("bad")
        log(session.number, "rcpt", address=address, ok=ok)
        if not ok:
            return "550 5.1.1 <{}>: No such user here".format(address)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if session.host_name == "stall":
            log(session.number, "stall")
            await asyncio.sleep(20)
        counter["message"] += 1
        n = counter["message"]
        with open(os.path.join(directory, "%d.eml" % n), "wb") as f:
            f.write(envelope.original_content)
        with open(os.path.join(directory, "%d.json" % n), "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                       "session": session.number}, f)
        log(session.number, "data", message=n, size=len(envelope.original_content))
        return "250 Message accepted for delivery"

    async def handle_RSET(self, server, session, envelope):
        log(session.number, "rset")
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        log(session.number, "quit")
        return "221 Bye"

    async def auth_CRAM__MD5(self, server, args):
        answer = await server.challenge_auth(CHALLENGE)
        if not isinstance(answer, bytes):
            return AuthResult(success=False, handled=True)
        user, _, digest = answer.partition(b" ")
        expected = hmac.new(PASSWORD, CHALLENGE, hashlib.md5).hexdigest().encode()
        ok = user == USER and hmac.compare_digest(digest, expected)
        log(server.session.number, "auth", mechanism="CRAM-MD5", ok=ok)
        return AuthResult(success=ok, handled=False)


class TestSMTP(SMTP):
    """Numbers its sessions, greets in three lines, and refuses DATA or
    hangs up on request."""

    def connection_made(self, transport):
        super().connection_made(transport)
        counter["session"] += 1
        self.session.number = counter["session"]
        self.greeted = False
        log(self.session.number, "connect")

    def data_received(self, data):
        with open(os.path.join(directory, "received.log"), "ab") as f:
            f.write(data)
        super().data_received(data)

    def connection_lost(self, error):
        log(self.session.number, "lost")
        super().connection_lost(error)

    async def push(self, status):
        if not self.greeted:
            self.greeted = True
            await super().push("220-mail.test.invalid ready")
            await super().push("220-this greeting has three lines")
        await super().push(status)

    async def smtp_DATA(self, arg):
        if self.session.host_name == "nodata" and self.envelope.rcpt_tos:
            log(self.session.number, "data-refused")
            await self.push("554 5.5.1 Transaction failed")
            return
        if self.session.host_name == "hangup" and self.envelope.rcpt_tos:
            log(self.session.number, "hangup")
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            self.transport.close()
            return
        await super().smtp_DATA(arg)


def main():
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Handler()

    def factory():
        # SMTPUTF8 is offered in the sessions that ask for it (handle_EHLO);
        # commands are read as UTF-8 in all of them, so that whatever bytes
        # a client sends arrive and are logged.
        return TestSMTP(handler, hostname="mail.test.invalid", authenticator=authenticator,
                        auth_require_tls=False, data_size_limit=None, enable_SMTPUTF8=True,
                        loop=loop)

    server = loop.run_until_complete(loop.create_server(factory, *listen))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)

    def stdin_closed():
        if not sys.stdin.buffer.read1(4096):
            loop.stop()

    loop.add_reader(sys.stdin.fileno(), stdin_closed)
    loop.call_later(lifetime, loop.stop)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
