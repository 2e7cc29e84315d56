# A project read back from a ZEM file against the project it was written from, column by
# column, within the precision the file carries each column with (its decimals; whole
# numbers and texts exactly). Usage: zemroundtrip.py <code> <original folder> <imported folder>.
# Prints one line per difference, then "compared <values> values in <rows> rows".
import os
import sys

import dbfread

code, original, imported = sys.argv[1], sys.argv[2], sys.argv[3]


def rows(folder, suffix):
    for name in os.listdir(folder):
        if name.lower() == (code + suffix + ".dbf").lower():
            return list(dbfread.DBF(os.path.join(folder, name), encoding="cp1251"))
    return []


def key(row, columns):
    return tuple(str(row[c]).strip() for c in columns)


def text(value):
    return "" if value is None else str(value).strip()


def number(value):
    if value is None or value == "":
        return 0.0
    if isinstance(value, bool):
        return 1.0 if value else 0.0
    return float(value)


WHOLE = 0  # decimals of a whole number
TEXT = None

PO = {c: WHOLE for c in
      ["VT", "VG", "VP", "PR1", "DV1", "W1", "H1", "D1", "SECSECT", "VS", "KLAS", "OBLAST", "PODPOAS", "WISO", "IZL",
       "RELEF", "MESTORASTE", "NAKLON", "STROEJ", "STATUS", "STALK", "POCHVA", "MEHS", "KAMEN", "PLATNOST", "DEPTH",
       "WLAJNOST", "EROZIA", "EROSION1", "EROSION2", "OSNSKALA", "BOGAT", "NELESO", "SECH", "SECHGOD", "NASOKA",
       "PCP1", "PCP2", "MERGE", "PURPOS", "PASHA", "MESTOOB", "ZONANH", "ZONANB", "NATURAH", "NATURAB"]
      + ["PRED%d" % i for i in range(1, 8)] + ["SECH%d" % i for i in range(1, 10)]}
PO.update({"SHEMA": TEXT, "EXPLAN1": TEXT, "EXPLAN2": TEXT, "SHEMAL": TEXT, "LAREA": 1, "PCPAREA1": 2,
           "PCPAREA2": 2})
DV = {c: WHOLE for c in ["DV", "ET", "U", "PR", "W", "P", "B", "D", "HOARDM", "DAMAGE", "HOARD", "HOARDH", "HOARDK",
                         "USAGE", "USAGEK"]}
DV.update({"H": 1, "DAMRANGE": TEXT})
CO = {"DV": WHOLE, "U": WHOLE, "B": WHOLE, "AR": 1, "SHEMAL": TEXT}
O = {"SL": WHOLE, "TU": WHOLE, "PO": WHOLE, "VT": WHOLE}
TU = {"NAME": TEXT}

differences = []
values = 0
compared_rows = 0


def compare(suffix, keys, columns, keep=lambda r: True):
    global values, compared_rows
    before = {key(r, keys): r for r in rows(original, suffix) if keep(r)}
    after = {key(r, keys): r for r in rows(imported, suffix) if keep(r)}
    for k in sorted(set(before) ^ set(after)):
        differences.append("%s %s: only in the %s" % (suffix, "/".join(k), "original" if k in before else "import"))
    for k in sorted(set(before) & set(after)):
        compared_rows += 1
        for column, decimals in columns.items():
            a, b = before[k].get(column), after[k].get(column)
            values += 1
            if decimals is TEXT:
                same = text(a) == text(b)
            else:
                same = abs(number(a) - number(b)) <= 0.5 * 10 ** -decimals + 1e-9
            if not same:
                differences.append("%s %s %s: %r, imported %r" % (suffix, "/".join(k), column, a, b))


def eknm(folder):
    return {r["ZEML"]: text(r["EKNM"]) for r in rows(folder, "ze")}


compare("po", ["OTDEL", "POD"], PO)
compare("dv", ["OTDEL", "POD", "NUMBER"], DV, lambda r: number(r["DV"]) > 0)
compare("co", ["OTDEL", "POD", "NUMBER"], CO, lambda r: number(r["DV"]) > 0)
compare("o", ["OTDEL"], O)
compare("tu", ["TU"], TU)

# Land territories: by their EKATTE codes, whatever numbers the import gave them.
codes_before, codes_after = eknm(original), eknm(imported)
after_rows = {key(r, ["OTDEL", "POD"]): r for r in rows(imported, "po")}
for r in rows(original, "po"):
    k = key(r, ["OTDEL", "POD"])
    if k in after_rows:
        values += 1
        a, b = codes_before.get(r["ZEML"], ""), codes_after.get(after_rows[k]["ZEML"], "")
        if a != b:
            differences.append("po %s EKATTE: %r, imported %r" % ("/".join(k), a, b))

# Sub-compartment areas: the file carries square metres, not hectares; the import publishes
# each compartment's parts as the area equalisation does, worked out here from the original's
# AREA: each part rounded to a tenth (ties to the even tenth, at least one tenth), the surplus
# or deficit over the rounded sum taken off, or added to, the parts of most square metres.
def tenths(square_metres):
    q, r = divmod(square_metres, 1000)
    return q + 1 if r > 500 or (r == 500 and q % 2 == 1) else q


def equalised(areas):
    parts = [max(tenths(a), 1) for a in areas]
    d = sum(parts) - tenths(sum(areas))
    if abs(d) > len(parts):
        return parts
    for i in sorted(range(len(areas)), key=lambda i: -areas[i])[:abs(d)]:
        parts[i] -= 1 if d > 0 else -1
    return parts


by_otdel = {}
for r in rows(original, "po"):
    by_otdel.setdefault(text(r["OTDEL"]), []).append(r)
expected_xa = {}
for otdel, parts in by_otdel.items():
    for r, t in zip(parts, equalised([int(round(number(r["AREA"]))) for r in parts])):
        expected_xa[key(r, ["OTDEL", "POD"])] = t
for r in rows(imported, "po"):
    k = key(r, ["OTDEL", "POD"])
    if k in expected_xa:
        values += 1
        if round(number(r["XA"]) * 10) != expected_xa[k]:
            differences.append("po %s XA: equalised %.1f, imported %r" % ("/".join(k), expected_xa[k] / 10, r["XA"]))

# Compartment areas: the sum of the sub-compartments' areas, in hectares to a tenth; the
# original's are sums of rounded parts, so they may differ by half a tenth per part.
parts = {}
for r in rows(imported, "po"):
    parts.setdefault(text(r["OTDEL"]), []).append(number(r["AREA"]))
before = {text(r["OTDEL"]): number(r["XA"]) for r in rows(original, "o")}
for r in rows(imported, "o"):
    otdel = text(r["OTDEL"])
    area = sum(parts.get(otdel, []))
    values += 1
    if number(r["XA"]) == 0 or abs(number(r["XA"]) - round(area / 1000) / 10) > 1e-9 or \
            abs(number(r["XA"]) - before.get(otdel, 0)) > 0.05 * len(parts.get(otdel, [])) + 0.05:
        differences.append("o %s XA: %r from %r m2, original %r" % (otdel, r["XA"], area, before.get(otdel)))

# Every compartment of the import publishes what its sub-compartments add up to, in tenths.
part_tenths = {}
for r in rows(imported, "po"):
    otdel = text(r["OTDEL"])
    part_tenths[otdel] = part_tenths.get(otdel, 0) + round(number(r["XA"]) * 10)
for r in rows(imported, "o"):
    otdel = text(r["OTDEL"])
    values += 1
    if round(number(r["XA"]) * 10) != part_tenths.get(otdel, 0):
        differences.append("o %s XA: %r, its sub-compartments add up to %.1f" %
                           (otdel, r["XA"], part_tenths.get(otdel, 0) / 10))

for line in differences:
    print(line)
print("compared %d values in %d rows" % (values, compared_rows))
