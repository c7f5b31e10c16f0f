#!/usr/bin/python3
"""Writes an offer sheet with xlwt, the peer of the offer export's
benchmark.

  xlwt_offer.py ROWS.tsv OUT.xls

ROWS.tsv holds one cell a line: "<row>\t<column>\t<n|s>\t<value>" (rows and
columns from 1, texts cp1250). The sheet gets the same cells, the column
widths 30, 20 and 40 of columns 2, 3 and 7 and one font; it prints the
seconds the writing took (reading the file and the interpreter's start not
counted).
"""
import sys
import time

import xlwt

cells = []
with open(sys.argv[1], encoding="cp1250") as f:
    for line in f:
        row, col, kind, value = line.rstrip("\n").split("\t", 3)
        cells.append((int(row) - 1, int(col) - 1, float(value) if kind == "n" else value))

start = time.perf_counter()
book = xlwt.Workbook(encoding="cp1250")
sheet = book.add_sheet("nabidka")
style = xlwt.easyxf("font: name Tahoma, height 180")
for col, width in ((1, 30), (2, 20), (6, 40)):
    sheet.col(col).width = width * 256
for row, col, value in cells:
    sheet.write(row, col, value, style)
book.save(sys.argv[2])
print("%.6f" % (time.perf_counter() - start))
