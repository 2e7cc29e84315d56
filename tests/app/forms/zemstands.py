# The stands a ZEM file carries, read from its bytes without our reader, against the
# sub-compartment table of the project it was written from (dbfread). Usage:
# zemstands.py <zem file> <MTpo.DBF> <compartment>. Prints:
#   contours <C records> areas <CONTUR_AREA lines> rows <PODOTDELI rows> matched <yes/no>
#   table <the compartment's stands in the table>
#   <TABLE name> <the compartment's stands in that table of the file>   (PODOTDELI, PODOTDELI1)
#   unknown territories <PODOTDELI1 rows with EKATTE 00000>
# Stands are sorted, each once, blank-separated; the file's names are MIK, the table's Windows-1251.
import sys

import dbfread

zem, table, compartment = sys.argv[1], sys.argv[2], sys.argv[3]


def mik(raw):
    return "".join(chr(0x410 + c - 0x80) if 0x80 <= c <= 0xBF else chr(c) for c in raw)


block = None
contours, areas, rows = [], [], {}
for raw in open(zem, "rb").read().split(b"\n"):
    line = mik(raw.rstrip(b"\r")).strip()
    word = line.split(" ", 1)[0]
    if word in ("LAYER", "CONTROL", "TABLE"):
        block = line
        rows.setdefault(line, [])
        continue
    if word.startswith("END_"):
        block = None
        continue
    if block is None:
        continue
    if block.startswith("LAYER") and word == "C":
        contours.append(int(line.split()[2]))
    elif block.startswith("CONTROL") and word == "CONTUR_AREA":
        areas.append(int(line.split()[1]))
    elif block.startswith("TABLE") and word == "D":
        rows[block].append([v.strip().strip('"').strip() for v in line[2:].split(",")])

podotdeli = rows.get("TABLE PODOTDELI", [])
ids = sorted(int(r[0]) for r in podotdeli)
matched = sorted(contours) == sorted(areas) == ids
print("contours", len(contours), "areas", len(areas), "rows", len(podotdeli), "matched", "yes" if matched else "no")
stands = sorted({r["POD"].strip() for r in dbfread.DBF(table, encoding="cp1251") if r["OTDEL"].strip() == compartment})
print("table", " ".join(stands))
print("TABLE PODOTDELI", " ".join(sorted({r[3] for r in podotdeli if r[2] == compartment})))
podotdeli1 = rows.get("TABLE PODOTDELI1", [])
print("TABLE PODOTDELI1", " ".join(sorted(r[2] for r in podotdeli1 if r[1] == compartment)))
print("unknown territories", sum(1 for r in podotdeli1 if r[3] == "00000"))
