# The rows of every dBASE table of a folder as an independent reader sees them: one line a
# table, "<name in lower case> <row count> <sha1 of its rows>", in name order. The tests
# tell states of a project apart with it, without our own reader.
import hashlib
import json
import os
import sys

import dbfread

folder = sys.argv[1]
for name in sorted(os.listdir(folder), key=str.lower):
    if not name.lower().endswith(".dbf"):
        continue
    table = dbfread.DBF(os.path.join(folder, name), encoding="cp1251", char_decode_errors="replace")
    rows = [dict(r) for r in table]
    text = json.dumps(rows, sort_keys=True, default=str, ensure_ascii=False)
    print(name.lower(), len(rows), hashlib.sha1(text.encode()).hexdigest())
