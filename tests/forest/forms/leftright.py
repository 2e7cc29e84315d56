# The sub-compartments a chain of conditions keeps when its connectors are applied left to
# right, read from the table with dbfread (none of the program's code): the first line the
# count, then one "OTDEL/POD" a line (both trimmed), sorted.
#
# Usage: leftright.py <po.dbf> <conditions>, the conditions as JSON:
#   [[connector, field, lower, upper], ...], connector "", "AND", "OR", "AND NOT" or
#   "OR NOT", a bound null for none. A blank field is SQL's NULL: a comparison with it is
#   unknown, and only rows whose whole chain is true are kept.
import json
import sys

import dbfread


def compare(value, lower, upper):
    if value is None:
        return None
    return (lower is None or value >= lower) and (upper is None or value <= upper)


def both(a, b):
    if a is False or b is False:
        return False
    return None if a is None or b is None else True


def either(a, b):
    if a is True or b is True:
        return True
    return None if a is None or b is None else False


def negate(a):
    return None if a is None else not a


table, conditions = sys.argv[1], json.loads(sys.argv[2])
keys = []
for row in dbfread.DBF(table, encoding="cp1251"):
    kept = None
    for connector, field, lower, upper in conditions:
        value = compare(row[field], lower, upper)
        if connector.endswith("NOT"):
            value = negate(value)
        if not connector:
            kept = value
        elif connector.startswith("AND"):
            kept = both(kept, value)
        else:
            kept = either(kept, value)
    if kept is True:
        keys.append(row["OTDEL"].strip() + "/" + row["POD"].strip())
print(len(keys))
for key in sorted(keys):
    print(key)
