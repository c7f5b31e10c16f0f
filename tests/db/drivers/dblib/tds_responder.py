#!/usr/bin/env python3
"""A small TDS 7.x server on loopback for the DB-Library driver's tests.

It speaks what the client library sends: pre-login, login (with its
acknowledgement and environment changes), SQL batches, remote procedure
calls and attention. Every login, batch and call is appended to a log file
as one JSON line. Answers come from the table of scripted results below
(matched by regular expression on the batch text or by procedure name);
any other batch runs on an in-memory SQLite database, and what SQLite
cannot run is answered with a plain done token.

Usage: tds_responder.py PORT_FILE LOG_FILE
Listens on 127.0.0.1 at a free port, writes the port to PORT_FILE and
serves until stdin closes or SIGTERM arrives. Every read has a time limit.
"""

import datetime
import json
import re
import select
import socket
import sqlite3
import struct
import sys
import threading

LOG_LOCK = threading.Lock()
DB_LOCK = threading.Lock()
DATABASE = sqlite3.connect(":memory:", check_same_thread=False, isolation_level=None)
LOG_PATH = None


def log(entry):
    with LOG_LOCK:
        with open(LOG_PATH, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")


# --- encoding helpers ------------------------------------------------------

def ucs2(text):
    return text.encode("utf-16-le")


def b_varchar(text):
    data = ucs2(text)
    return struct.pack("<B", len(data) // 2) + data


def us_varchar(text):
    data = ucs2(text)
    return struct.pack("<H", len(data) // 2) + data


COLLATION = b"\x09\x04\xd0\x00\x34"  # Latin1_General, code page 1252


class Writer:
    def __init__(self, version):
        self.version = version
        self.out = bytearray()

    @property
    def modern(self):  # 7.2 and later: wider counts and user types
        return self.version >= 0x72090002

    def env(self, kind, new, old):
        body = struct.pack("<B", kind) + b_varchar(new) + b_varchar(old)
        self.out += b"\xe3" + struct.pack("<H", len(body)) + body

    def message(self, token, number, state, severity, text, proc="", line=1):
        body = struct.pack("<iBB", number, state, severity) + us_varchar(text)
        body += b_varchar("responder") + b_varchar(proc)
        body += struct.pack("<i", line) if self.modern else struct.pack("<H", line)
        self.out += bytes([token]) + struct.pack("<H", len(body)) + body

    def done(self, status=0, count=None, token=0xFD, curcmd=0xC1):
        if count is not None:
            status |= 0x10
        self.out += bytes([token]) + struct.pack("<HH", status, curcmd)
        rows = count or 0
        self.out += struct.pack("<q", rows) if self.modern else struct.pack("<i", rows)

    def login_ack(self):
        body = b"\x01" + struct.pack(">I", self.version) + b_varchar("Responder") + b"\x01\x00\x00\x00"
        self.out += b"\xad" + struct.pack("<H", len(body)) + body

    def columns(self, columns):
        self.out += b"\x81" + struct.pack("<H", len(columns))
        for column in columns:
            self.out += struct.pack("<I", 0) if self.modern else struct.pack("<H", 0)
            self.out += struct.pack("<H", 0x0009 if column.get("identity") else 0x0001)
            self.out += type_info(column["type"], self.modern)
            self.out += b_varchar(column["name"])

    def row(self, columns, values):
        self.out += b"\xd1"
        for column, value in zip(columns, values):
            self.out += encode_value(column["type"], value)

    def return_status(self, value):
        self.out += b"\x79" + struct.pack("<i", value)

    def return_value(self, ordinal, name, kind, value):
        self.out += b"\xac" + struct.pack("<H", ordinal) + b_varchar(name) + b"\x01"
        self.out += struct.pack("<I", 0) if self.modern else struct.pack("<H", 0)
        self.out += struct.pack("<H", 0x0001) + type_info(kind, self.modern) + encode_value(kind, value)


# Column kinds of the scripts: the wire type each becomes.
FIXED = {"int1": (0x30, "<B"), "bit": (0x32, "<B"), "int2": (0x34, "<h"), "int4": (0x38, "<i"),
         "real": (0x3B, "<f"), "float": (0x3E, "<d"), "int8": (0x7F, "<q")}
NULLABLE = {"intn4": (0x26, 4, "<i"), "intn8": (0x26, 8, "<q"), "fltn8": (0x6D, 8, "<d"),
            "bitn": (0x68, 1, "<B")}


def type_info(kind, modern):
    if kind in FIXED:
        return bytes([FIXED[kind][0]])
    if kind in NULLABLE:
        code, size, _ = NULLABLE[kind]
        return bytes([code, size])
    if kind == "varchar":
        return b"\xa7" + struct.pack("<H", 8000) + COLLATION
    if kind == "char10":
        return b"\xaf" + struct.pack("<H", 10) + COLLATION
    if kind == "varbinary":
        return b"\xa5" + struct.pack("<H", 8000)
    if kind in ("text", "image"):
        info = (b"\x23" if kind == "text" else b"\x22") + struct.pack("<I", 0x7FFFFFFF)
        if kind == "text":
            info += COLLATION
        info += (b"\x01" + us_varchar("t")) if modern else us_varchar("t")
        return info
    if kind in ("datetime", "smalldatetime"):
        return b"\x6f" + bytes([8 if kind == "datetime" else 4])
    if kind in ("money", "smallmoney"):
        return b"\x6e" + bytes([8 if kind == "money" else 4])
    if kind == "decimal":
        return b"\x6a" + bytes([9, 18, 4])
    raise ValueError("unknown column kind " + kind)


EPOCH = datetime.datetime(1900, 1, 1)


def encode_value(kind, value):
    if kind in FIXED:
        return struct.pack(FIXED[kind][1], value)
    if kind in NULLABLE:
        _, size, fmt = NULLABLE[kind]
        return b"\x00" if value is None else bytes([size]) + struct.pack(fmt, value)
    if kind in ("varchar", "char10"):
        if value is None:
            return b"\xff\xff"
        data = value.encode("cp1252")
        if kind == "char10":
            data = data.ljust(10, b" ")
        return struct.pack("<H", len(data)) + data
    if kind == "varbinary":
        if value is None:
            return b"\xff\xff"
        data = bytes.fromhex(value)
        return struct.pack("<H", len(data)) + data
    if kind in ("text", "image"):
        if value is None:
            return b"\x00"
        data = value.encode("cp1252") if kind == "text" else bytes.fromhex(value)
        return b"\x10" + b"\x00" * 16 + b"\x00" * 8 + struct.pack("<I", len(data)) + data
    if kind in ("datetime", "smalldatetime"):
        if value is None:
            return b"\x00"
        moment = datetime.datetime.fromisoformat(value)
        delta = moment - EPOCH
        if kind == "smalldatetime":
            return b"\x04" + struct.pack("<HH", delta.days, delta.seconds // 60)
        ticks = round((delta.seconds + delta.microseconds / 1e6) * 300)
        return b"\x08" + struct.pack("<iI", delta.days, ticks)
    if kind in ("money", "smallmoney"):
        if value is None:
            return b"\x00"
        units = round(value * 10000)
        if kind == "smallmoney":
            return b"\x04" + struct.pack("<i", units)
        return b"\x08" + struct.pack("<iI", units >> 32, units & 0xFFFFFFFF)
    if kind == "decimal":
        if value is None:
            return b"\x00"
        units = round(abs(value) * 10000)
        return b"\x09" + (b"\x01" if value >= 0 else b"\x00") + struct.pack("<Q", units)
    raise ValueError(kind)


# --- reading requests ------------------------------------------------------

class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, size):
        chunk = self.data[self.at:self.at + size]
        if len(chunk) < size:
            raise EOFError("short request")
        self.at += size
        return chunk

    def unpack(self, fmt):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))[0]

    def b_varchar(self):
        return self.take(self.unpack("<B") * 2).decode("utf-16-le")

    def us_varchar(self):
        return self.take(self.unpack("<H") * 2).decode("utf-16-le")


def read_param(reader):
    """One RPC parameter: name, status and its value as plain JSON."""
    name = reader.b_varchar()
    status = reader.unpack("<B")
    code = reader.unpack("<B")
    value = None
    kind = "0x%02X" % code
    fixed = {0x30: "<B", 0x32: "<B", 0x34: "<h", 0x38: "<i", 0x3B: "<f", 0x3E: "<d", 0x7F: "<q"}
    if code in fixed:
        value = reader.unpack(fixed[code])
    elif code in (0x26, 0x68, 0x6D, 0x6E, 0x6F):  # INTN BITN FLTN MONEYN DATETIMN
        reader.unpack("<B")
        size = reader.unpack("<B")
        data = reader.take(size)
        if size:
            if code == 0x26:
                value = int.from_bytes(data, "little", signed=True)
            elif code == 0x68:
                value = data[0]
            elif code == 0x6D:
                value = struct.unpack("<d" if size == 8 else "<f", data)[0]
            elif code == 0x6F and size == 8:
                days, ticks = struct.unpack("<iI", data)
                value = (EPOCH + datetime.timedelta(days=days, seconds=ticks / 300)).isoformat()
            else:
                value = data.hex()
    elif code in (0xA7, 0xAF, 0xA5, 0xAD, 0xE7, 0xEF):  # big (var)char/binary, nvarchar
        reader.unpack("<H")
        if code in (0xA7, 0xAF, 0xE7, 0xEF):
            reader.take(5)
        size = reader.unpack("<H")
        if size != 0xFFFF:
            data = reader.take(size)
            if code in (0xA5, 0xAD):
                value = data.hex()
            elif code in (0xE7, 0xEF):
                value = data.decode("utf-16-le")
            else:
                value = data.decode("cp1252")
    elif code in (0x27, 0x2F, 0x25, 0x2D):  # short (var)char/binary
        reader.unpack("<B")
        size = reader.unpack("<B")
        data = reader.take(size)
        value = data.hex() if code in (0x25, 0x2D) else data.decode("cp1252")
    elif code in (0x6A, 0x6C):
        reader.take(3)
        size = reader.unpack("<B")
        if size:
            data = reader.take(size)
            units = int.from_bytes(data[1:], "little")
            value = units if data[0] else -units
    else:
        raise ValueError("parameter type %s not read" % kind)
    return {"name": name, "output": bool(status & 1), "type": kind, "value": value}


# --- scripted answers ------------------------------------------------------

def script_rows(columns, rows):
    return {"columns": columns, "rows": rows}


TYPES_COLUMNS = [
    {"name": "i1", "type": "int1"}, {"name": "b", "type": "bit"}, {"name": "i2", "type": "int2"},
    {"name": "i4", "type": "int4"}, {"name": "r", "type": "real"}, {"name": "f", "type": "float"},
    {"name": "m", "type": "money"}, {"name": "sm", "type": "smallmoney"},
    {"name": "dt", "type": "datetime"}, {"name": "sdt", "type": "smalldatetime"},
    {"name": "c", "type": "char10"}, {"name": "vc", "type": "varchar"},
    {"name": "bin", "type": "varbinary"}, {"name": "txt", "type": "text"},
    {"name": "img", "type": "image"}, {"name": "dec", "type": "decimal"},
    {"name": "n", "type": "intn4"},
]
TYPES_ROWS = [
    [200, 1, -12345, 2000000000, 1.5, 2.25, 123456.7891, -12.5, "2004-02-29T13:45:07.123333",
     "2004-02-29T13:45:00", "ab", "O'Brien", "01ab", "long text", "00ff10", 12.3456, None],
    [0, 0, 0, 0, 0.0, 0.0, -0.0001, 0.0, "1900-01-01T00:00:00", "1900-01-01T00:00:00",
     "", "", "", "", "", 0, 7],
]

def table(spec, rows):
    """A scripted result from "NAME:kind ..." (kind varchar when left out)."""
    columns = []
    for item in spec.split():
        name, _, kind = item.partition(":")
        columns.append({"name": name, "type": kind or "varchar"})
    return script_rows(columns, rows)


MS_COLUMNS = ("TABLE_QUALIFIER TABLE_OWNER TABLE_NAME COLUMN_NAME DATA_TYPE:int2 TYPE_NAME "
              "PRECISION:intn4 LENGTH:intn4 SCALE:int2 RADIX:int2 NULLABLE:int2 REMARKS COLUMN_DEF "
              "SQL_DATA_TYPE:int2 SQL_DATETIME_SUB:int2 CHAR_OCTET_LENGTH:intn4 "
              "ORDINAL_POSITION:int4 IS_NULLABLE SS_DATA_TYPE:int1")
MS_COLUMN_ROWS = {
    "id": ["shop", "dbo", "goods", "id", 4, "int identity", 10, 4, 0, 10, 0, None, None, 4, 0, None, 1, "NO", 56],
    "name": ["shop", "dbo", "goods", "name", 12, "varchar", 20, 20, 0, 10, 1, None, None, 12, 0, 20, 2, "YES", 39],
    "note": ["shop", "dbo", "goods", "note", -1, "text", 2147483647, 2147483647, 0, 10, 1, None, None, -1, 0, 2147483647, 3, "YES", 35],
}
SYS_COLUMNS = ("colid:int2 name type:int1 prec:int2 scale:int2 colstat:int2 status:int1 "
               "iscomputed:int4")
SYS_COLUMN_ROWS = [[1, "id", 56, 10, 0, 0, 128, 0], [2, "name", 39, 20, 0, 0, 8, 0],
                   [3, "note", 35, 0, 0, 0, 8, 0]]
SYB_COLUMNS = ("TABLE_CAT TABLE_SCHEM TABLE_NAME COLUMN_NAME DATA_TYPE:int2 TYPE_NAME "
               "COLUMN_SIZE:intn4 BUFFER_LENGTH:intn4 DECIMAL_DIGITS:int2 NUM_PREC_RADIX:int2 "
               "NULLABLE:int2 REMARKS COLUMN_DEF SQL_DATA_TYPE:int2 SQL_DATETIME_SUB:int2 "
               "CHAR_OCTET_LENGTH:intn4 ORDINAL_POSITION:int4 IS_NULLABLE")

SCRIPT = [
    (r"(?is)^select \* from all_types$", [script_rows(TYPES_COLUMNS, TYPES_ROWS)]),
    (r"(?is)^update two set x = 1 select a from two$",
     [{"count": 3}, script_rows([{"name": "a", "type": "int4"}], [[1], [2]])]),
    (r"(?is)^select 1 as a select 2 as b$",
     [script_rows([{"name": "a", "type": "int4"}], [[1]]),
      script_rows([{"name": "b", "type": "int4"}], [[2]])]),
    (r"(?is)^exec quiet_proc$", [{"count_missing": True}]),
    (r"(?is)^raise_error$",
     [{"info": [5701, 0, "Changed database context to 'x'."]},
      {"error": [2627, 14, "Violation of PRIMARY KEY constraint 'pk'."]},
      {"error": [3621, 16, "The statement has been terminated."]}, {"done_error": True}]),
    (r"(?is)^print_only$", [{"info": [0, 0, "just saying"]}, {"info": [0, 1, "still saying"]}]),
    (r"(?is)^drop_me$", [{"drop": True}]),
    (r"(?s)^exec sp_tables ", [table("TABLE_QUALIFIER TABLE_OWNER TABLE_NAME TABLE_TYPE REMARKS",
                                     [["shop", "dbo", "goods", "TABLE", None],
                                      ["shop", "dbo", "o'view", "VIEW", "seen"]])]),
    (r"(?s)^exec sp_columns 'goods', null, null, 'name'$",
     [table(MS_COLUMNS, [MS_COLUMN_ROWS["name"]])]),
    (r"(?s)^exec sp_columns 'goods'",
     [table(MS_COLUMNS, [MS_COLUMN_ROWS["id"], MS_COLUMN_ROWS["name"], MS_COLUMN_ROWS["note"]])]),
    (r"(?s)^select c.colid, c.name, c.type, c.prec, c.scale, c.colstat, c.status, c.iscomputed "
     r"from syscolumns", [table(SYS_COLUMNS, SYS_COLUMN_ROWS)]),
    (r"(?s)^select c.colid, c.name, c.type, c.prec, c.scale, c.status from syscolumns",
     [table("colid:int2 name type:int1 prec:int2 scale:int2 status:int1",
            [row[:5] + [row[6]] for row in SYS_COLUMN_ROWS])]),
    (r"(?s)^exec sp_jdbc_columns ",
     [table(SYB_COLUMNS, [["shop", "dbo", "goods", "id", 4, "int", 10, 4, 0, 10, 0, None, None, 4, 0, None, 1, "NO"],
                          ["shop", "dbo", "goods", "name", 12, "varchar", 20, 20, 0, 10, 1, None, None, 12, 0, 20, 2, "YES"]])]),
    (r"(?s)^exec sp_jdbc_getcolumnprivileges ",
     [table("TABLE_CAT TABLE_SCHEM TABLE_NAME COLUMN_NAME GRANTOR GRANTEE PRIVILEGE IS_GRANTABLE",
            [["shop", "dbo", "goods", "name", "dbo", "clerk", "SELECT", "NO"]])]),
    (r"(?s)^exec sp_jdbc_getudts ",
     [table("TYPE_CAT TYPE_SCHEM TYPE_NAME JAVA_CLASS DATA_TYPE:int4 REMARKS",
            [["shop", "dbo", "point", "geo.Point", 2000, None]])]),
    (r"(?s)^exec sp_jdbc_getprocedurecolumns ",
     [table("PROCEDURE_CAT PROCEDURE_SCHEM PROCEDURE_NAME COLUMN_NAME COLUMN_TYPE:int2 "
            "DATA_TYPE:int2 TYPE_NAME PRECISION:int4 LENGTH:int4 SCALE:int2 RADIX:int2 "
            "NULLABLE:int2 REMARKS",
            [["shop", "dbo", "pay", "RETURN_VALUE", 5, 4, "int", 10, 4, 0, 10, 0, None],
             ["shop", "dbo", "pay", "@amount", 1, 3, "decimal", 18, 20, 2, 10, 1, None],
             ["shop", "dbo", "pay", "@left", 1, 4, "int", 10, 4, 0, 10, 1, None]])]),
    (r"(?s)^select c\.\* from syscolumns",
     [table("name status2:int4", [["@left", 2], ["@amount", 1]])]),
    (r"(?s)^exec sp_pkeys ",
     [table("TABLE_QUALIFIER TABLE_OWNER TABLE_NAME COLUMN_NAME KEY_SEQ:int2 PK_NAME",
            [["shop", "dbo", "goods", "id", 1, "pk_goods"]])]),
]

PROCEDURES = {
    "out_proc": "out_proc",
    "status_proc": "status_proc",
}


class Session:
    def __init__(self, sock):
        self.sock = sock
        self.version = 0x74000004
        self.last_count = -1
        self.packet_id = 1

    # Reads one whole message (all packets up to the end-of-message flag).
    def read_message(self):
        kind = None
        payload = bytearray()
        while True:
            header = self.recv_exact(8)
            if header is None:
                return None, None
            kind, status, length = header[0], header[1], struct.unpack(">H", header[2:4])[0]
            body = self.recv_exact(length - 8)
            if body is None:
                return None, None
            payload += body
            if status & 0x01:
                return kind, bytes(payload)

    def recv_exact(self, size):
        data = bytearray()
        while len(data) < size:
            ready, _, _ = select.select([self.sock], [], [], 30)
            if not ready:
                return None
            chunk = self.sock.recv(size - len(data))
            if not chunk:
                return None
            data += chunk
        return bytes(data)

    def send(self, kind, payload):
        size = 4096 - 8
        chunks = [payload[i:i + size] for i in range(0, len(payload), size)] or [b""]
        for index, chunk in enumerate(chunks):
            last = index == len(chunks) - 1
            header = struct.pack(">BBHHBB", kind, 1 if last else 0, len(chunk) + 8, 0, self.packet_id & 0xFF, 0)
            self.packet_id += 1
            self.sock.sendall(header + chunk)

    def serve(self):
        while True:
            kind, payload = self.read_message()
            if kind is None:
                return
            if kind == 0x12:
                self.prelogin()
            elif kind == 0x10:
                self.login(payload)
            elif kind == 0x01:
                if not self.batch(payload):
                    return
            elif kind == 0x03:
                self.rpc(payload)
            elif kind == 0x06:
                log({"kind": "attention"})
                writer = Writer(self.version)
                writer.done(0x20)
                self.send(0x04, bytes(writer.out))
            else:
                log({"kind": "unknown", "type": kind})
                return

    def prelogin(self):
        version = b"\x0f\x00\x07\xd0\x00\x00"
        options = [(0x00, version), (0x01, b"\x02")]
        offset = len(options) * 5 + 1
        head, data = bytearray(), bytearray()
        for token, value in options:
            head += struct.pack(">BHH", token, offset + len(data), len(value))
            data += value
        self.send(0x04, bytes(head) + b"\xff" + bytes(data))

    def login(self, payload):
        reader = Reader(payload)
        reader.take(4)
        client_version = struct.unpack("<I", reader.take(4))[0]
        # The 7.x versions this server speaks; anything else is answered as 7.4.
        known = (0x70000000, 0x71000001, 0x72090002, 0x730B0003, 0x74000004)
        self.version = client_version if client_version in known else 0x74000004
        offsets = payload[36:36 + 4 * 9]
        names = ["host", "user", "password", "app", "server", "unused", "library", "language", "database"]
        items = {}
        for index, name in enumerate(names):
            start, length = struct.unpack("<HH", offsets[index * 4:index * 4 + 4])
            raw = payload[start:start + length * 2]
            if name == "password":
                raw = bytes((((b ^ 0xA5) << 4) & 0xF0) | ((b ^ 0xA5) >> 4) for b in raw)
            items[name] = raw.decode("utf-16-le", "replace")
        items.pop("unused")
        log({"kind": "login", "version": "%08x" % self.version, **items})
        writer = Writer(self.version)
        if items["user"] == "refused":
            writer.message(0xAA, 18456, 1, 14, "Login failed for user 'refused'.")
            writer.done(0x02)
        else:
            writer.env(1, "master", "")
            writer.message(0xAB, 5701, 2, 0, "Changed database context to 'master'.")
            writer.env(2, "us_english", "")
            writer.login_ack()
            writer.env(4, "4096", "4096")
            writer.done()
        self.send(0x04, bytes(writer.out))

    def batch(self, payload):
        if self.version >= 0x72090002:
            skip = struct.unpack("<I", payload[:4])[0]
            payload = payload[skip:]
        text = payload.decode("utf-16-le")
        log({"kind": "batch", "text": text})
        writer = Writer(self.version)
        stripped = text.strip()
        for pattern, answers in SCRIPT:
            if re.match(pattern, stripped):
                for answer in answers:
                    if answer.get("drop"):
                        self.sock.close()
                        return False
                self.answer(writer, answers)
                break
        else:
            self.run_sql(writer, stripped)
        self.send(0x04, bytes(writer.out))
        return True

    def answer(self, writer, answers):
        status_error = 0
        for index, answer in enumerate(answers):
            more = 0x01 if index < len(answers) - 1 else 0
            if "columns" in answer:
                writer.columns(answer["columns"])
                for row in answer["rows"]:
                    writer.row(answer["columns"], row)
                writer.done(more, len(answer["rows"]))
                self.last_count = len(answer["rows"])
            elif "count" in answer:
                writer.done(more, answer["count"])
                self.last_count = answer["count"]
            elif "count_missing" in answer:
                self.last_count = 4
                writer.done(more)
            elif "info" in answer:
                number, severity, text = answer["info"]
                writer.message(0xAB, number, 1, severity, text)
            elif "error" in answer:
                number, severity, text = answer["error"]
                writer.message(0xAA, number, 1, severity, text)
                status_error = 0x02
            elif "done_error" in answer:
                writer.done(status_error)
        if not any(k in answers[-1] for k in ("columns", "count", "count_missing", "done_error")):
            writer.done(status_error)

    def run_sql(self, writer, text):
        lowered = text.lower()
        if lowered == "select @@rowcount":
            columns = [{"name": "", "type": "int4"}]
            writer.columns(columns)
            writer.row(columns, [self.last_count])
            writer.done(0, 1)
            return
        if lowered == "select @@identity":
            with DB_LOCK:
                value = DATABASE.execute("select last_insert_rowid()").fetchone()[0]
            columns = [{"name": "", "type": "fltn8"}]
            writer.columns(columns)
            writer.row(columns, [float(value)])
            writer.done(0, 1)
            return
        # Names qualified by database and owner are SQLite's plain names.
        text = re.sub(r"\bshop\.dbo\.", "", text)
        try:
            with DB_LOCK:
                cursor = DATABASE.execute(text)
                rows = cursor.fetchall()
                description = cursor.description
                changes = DATABASE.total_changes
        except sqlite3.Error as problem:
            # Settings and transactions of the other dialect are taken as
            # done; anything else SQLite cannot run is the server's error.
            if lowered.split(" ", 1)[0] in ("set", "use", "begin", "commit", "rollback", "if"):
                writer.done()
            else:
                writer.message(0xAA, 208, 1, 16, "SQLite: %s" % problem)
                writer.done(0x02)
            return
        if description:
            columns = []
            for index, item in enumerate(description):
                kind = "varchar"
                for row in rows:
                    if row[index] is None:
                        continue
                    if isinstance(row[index], int):
                        kind = "intn4" if -2**31 <= row[index] < 2**31 else "intn8"
                    elif isinstance(row[index], float):
                        kind = "fltn8"
                    elif isinstance(row[index], bytes):
                        kind = "varbinary"
                    break
                columns.append({"name": item[0], "type": kind})
            writer.columns(columns)
            for row in rows:
                values = [v.hex() if isinstance(v, bytes) else v for v in row]
                writer.row(columns, values)
            writer.done(0, len(rows))
            self.last_count = len(rows)
        else:
            count = DATABASE.execute("select changes()").fetchone()[0] if changes else 0
            writer.done(0, count)
            self.last_count = count

    def rpc(self, payload):
        if self.version >= 0x72090002:
            skip = struct.unpack("<I", payload[:4])[0]
            payload = payload[skip:]
        reader = Reader(payload)
        size = reader.unpack("<H")
        name = reader.take(size * 2).decode("utf-16-le") if size != 0xFFFF else "#%d" % reader.unpack("<H")
        reader.unpack("<H")
        params = []
        while reader.at < len(payload):
            params.append(read_param(reader))
        log({"kind": "rpc", "name": name, "params": params})
        writer = Writer(self.version)
        if name == "out_proc":
            # Rows, then the doubled first input into every output parameter.
            columns = [{"name": "v", "type": "varchar"}]
            writer.columns(columns)
            writer.row(columns, ["row"])
            writer.done(0x01, 1, token=0xFF, curcmd=0xC1)
            writer.return_status(42)
            ordinal = 0
            for index, param in enumerate(params):
                if param["output"]:
                    kinds = {"0x26": "intn4", "0x6D": "fltn8", "0xA7": "varchar", "0x27": "varchar",
                             "0x6F": "datetime", "0x68": "bitn", "0x38": "int4", "0x3E": "float",
                             "0x30": "int1", "0x34": "int2", "0x32": "bit", "0x3B": "real"}
                    kind = kinds.get(param["type"], "varchar")
                    value = params[0]["value"]
                    if kind in ("intn4", "int4", "int1", "int2"):
                        value = value * 2
                    elif kind in ("fltn8", "float", "real"):
                        value = float(value) * 2
                    elif kind == "varchar":
                        value = str(value) + "!"
                    elif kind == "datetime":
                        value = "2004-02-29T13:45:07"
                    writer.return_value(ordinal, param["name"], kind, value)
                ordinal += 1
            writer.done(0, 0, token=0xFE, curcmd=0xE0)
        elif name == "money_proc":
            writer.return_status(0)
            writer.return_value(0, "@m", "money", 123456.7891)
            writer.return_value(1, "@sm", "smallmoney", -12.5)
            writer.done(0, 0, token=0xFE, curcmd=0xE0)
        else:
            writer.done(0x01, 2, token=0xFF, curcmd=0xC3)
            self.last_count = 2
            writer.done(0, None, token=0xFE, curcmd=0xE0)
        self.send(0x04, bytes(writer.out))


def main():
    global LOG_PATH
    port_file, LOG_PATH = sys.argv[1], sys.argv[2]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    with open(port_file + ".tmp", "w") as out:
        out.write(str(listener.getsockname()[1]))
    import os
    os.rename(port_file + ".tmp", port_file)

    def serve(sock):
        try:
            Session(sock).serve()
        except (OSError, EOFError, ValueError) as problem:
            log({"kind": "fault", "text": str(problem)})
        finally:
            try:
                sock.close()
            except OSError:
                pass

    while True:
        ready, _, _ = select.select([listener, sys.stdin], [], [], 120)
        if not ready:
            return  # nobody for two minutes: the test is gone
        if sys.stdin in ready:
            if not sys.stdin.buffer.read1(64):
                return
            continue
        sock, _ = listener.accept()
        threading.Thread(target=serve, args=(sock,), daemon=True).start()


if __name__ == "__main__":
    main()
