"""Reads a sheet file with xlrd and prints what it holds, one item a line:
font <index> <name> <height> <bold> <italic> <underline> <struck>
width <column> <width>
cell <row> <column> <type> <value> <font> <alignment> <locked> <hidden>
(rows and columns from 0; texts as UTF-8)."""
import sys
import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
for i, f in enumerate(book.font_list):
    print("font", i, f.name, f.height, f.bold, f.italic, f.underlined, f.struck_out)
for col in sorted(sheet.colinfo_map):
    print("width", col, sheet.colinfo_map[col].width)
kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_BOOLEAN: "bool",
         xlrd.XL_CELL_ERROR: "error", xlrd.XL_CELL_BLANK: "blank"}
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        xf = book.xf_list[cell.xf_index]
        value = cell.value
        if cell.ctype == xlrd.XL_CELL_ERROR:
            value = xlrd.error_text_from_code[value]
        print("cell", r, c, kinds[cell.ctype], value, xf.font_index, xf.alignment.hor_align,
              xf.protection.cell_locked, xf.protection.formula_hidden)
