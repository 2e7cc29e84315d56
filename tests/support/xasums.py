# Whether the published areas of a project add up, read with dbfread: for each folder given,
# one line "<folder> <compartments> <faults>", then a line for every compartment whose XA is
# not the sum of its sub-compartments' XA (in tenths of a hectare). Usage:
# xasums.py <code> <folder>...
import collections
import os
import sys

import dbfread


def table(folder, name):
    for entry in os.listdir(folder):
        if entry.lower() == name.lower():
            return dbfread.DBF(os.path.join(folder, entry), encoding="cp1251", char_decode_errors="replace")
    raise SystemExit("no table " + name + " in " + folder)


code = sys.argv[1]
for folder in sys.argv[2:]:
    parts = collections.Counter()
    for r in table(folder, code + "po.dbf"):
        parts[r["OTDEL"].strip()] += round((r["XA"] or 0) * 10)
    faults = []
    count = 0
    for r in table(folder, code + "o.dbf"):
        count += 1
        o, x = r["OTDEL"].strip(), round((r["XA"] or 0) * 10)
        if x != parts[o]:
            faults.append("compartment %s row %d parts %d" % (o, x, parts[o]))
    print(folder, count, len(faults))
    for fault in faults:
        print("  " + fault)
