"""The log of what a scripted server of tests/net receives: every byte, on
any connection, appended to the file the environment's SCRIPT_LOG names
(tests/net/script_server_support.cpp reads it). Without SCRIPT_LOG nothing
is written."""
import os
import threading

_lock = threading.Lock()


def log_received(data):
    path = os.environ.get("SCRIPT_LOG")
    if not path or not data:
        return
    with _lock, open(path, "ab") as f:
        f.write(data)


class LoggingReader:
    """A binary file object read through, its bytes logged as they are
    read."""

    def __init__(self, inner):
        self._inner = inner

    def readline(self, *args):
        data = self._inner.readline(*args)
        log_received(data)
        return data

    def read(self, *args):
        data = self._inner.read(*args)
        log_received(data)
        return data

    def __iter__(self):
        return iter(self.readline, b"")

    def __getattr__(self, name):
        return getattr(self._inner, name)
