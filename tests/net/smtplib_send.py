#!/usr/bin/python3
"""Sends a stored message with Python's smtplib, the peer of the SMTP
client's benchmark.

  smtplib_send.py PORT FILE FROM TO

Connects to 127.0.0.1:PORT, sends the bytes of FILE as one message from
FROM to TO (EHLO, MAIL, RCPT, DATA, QUIT) and prints the seconds that took,
the interpreter's start not counted.
"""
import smtplib
import sys
import time

port, path, sender, recipient = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
with open(path, "rb") as f:
    message = f.read()
start = time.perf_counter()
with smtplib.SMTP("127.0.0.1", port) as s:
    s.ehlo("bench")
    s.sendmail(sender, [recipient], message)
print("%.6f" % (time.perf_counter() - start))
