#!/usr/bin/env python3
"""Finds names that two files of one unity batch each keep to themselves.

    unity_check.py <ctags> <source root> <batch file>...

Each batch file is a generated translation unit that includes its member
files by their path from <source root>. A file-local name (a function,
variable or type in an anonymous namespace, a static function or variable)
is visible to the members after it once they are compiled together; the same
name in two members of a batch is either a redefinition the compiler stops
at or, for functions with different parameters, an overload that may
quietly change what a call in the later file reaches. Every such pair is
printed, one per line, and the exit status is 1 if there is one.
"""
import re
import subprocess
import sys
from collections import defaultdict

KINDS = {"function", "variable", "struct", "class", "union", "enum", "typedef"}
INCLUDE = re.compile(r'^#include "([^"]+)"\s*$')
# Names the reader takes for functions that are macro invocations
# (TEST_F(Suite, Case) { ... } in an anonymous namespace).
MACRO = re.compile(r"^[A-Z][A-Z0-9_]*$")
# Overloads each file writes for types of its own, found through their
# argument's type (the test framework's value printers).
OVERLOADED = {"PrintTo"}


def members(batch):
    with open(batch, encoding="utf-8") as f:
        return [m.group(1) for m in map(INCLUDE.match, f) if m]


def file_local_names(ctags, root, files):
    """(file, scope without its anonymous parts, name) of each file-local name."""
    out = subprocess.run(
        [ctags, "--language-force=C++", "--fields=+sKZF", "--extras=-q", "-o", "-"] + files,
        cwd=root, capture_output=True, text=True, check=True).stdout
    names = []
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) < 4:
            continue
        name, path = parts[0], parts[1]
        fields = {}
        kind = None
        for extra in parts[3:]:
            key, _, value = extra.partition(":")
            if not value and key in KINDS | {"member", "enumerator", "namespace", "macro",
                                             "prototype", "externvar", "local", "parameter"}:
                kind = key
            else:
                fields[key] = value
        if kind not in KINDS:
            continue
        if kind == "function" and (name in OVERLOADED or MACRO.match(name)):
            continue
        scope = fields.get("scope", "")
        scope_kind, _, scope_name = scope.partition(":")
        if scope_kind not in ("", "namespace"):
            continue  # a member of a class, local to it
        in_anonymous = "__anon" in scope_name
        static = "file" in fields and kind in ("function", "variable")
        if not (in_anonymous or static):
            continue
        plain_scope = "::".join(p for p in scope_name.split("::") if p and not p.startswith("__anon"))
        names.append((path, plain_scope, name))
    return names


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    ctags, root, batches = sys.argv[1], sys.argv[2], sys.argv[3:]
    batch_of = {}
    for batch in batches:
        for member in members(batch):
            batch_of[member] = batch
    if not batch_of:
        return 0
    where = defaultdict(set)
    for path, scope, name in file_local_names(ctags, root, sorted(batch_of)):
        where[(batch_of.get(path), scope, name)].add(path)
    clashes = 0
    for (batch, scope, name), paths in sorted(where.items(), key=lambda kv: (kv[0][0] or "", kv[0][2])):
        if len(paths) > 1:
            clashes += 1
            qualified = f"{scope}::{name}" if scope else name
            print(f"unity batch {batch}: '{qualified}' is file-local in each of "
                  + ", ".join(sorted(paths)))
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
