# Another program replacing a dBASE table: it writes a copy of the table with one numeric
# column set in every live row, beside the table, and renames the copy over it. Then, as an
# independent reader, it prints that column of every live row of the new file, one a line.
# Usage: dbfreplace.py TABLE COLUMN VALUE
import os
import struct
import sys

import dbfread

path, column, value = sys.argv[1], sys.argv[2].upper(), float(sys.argv[3])
data = bytearray(open(path, "rb").read())
count, header, length = struct.unpack_from("<IHH", data, 4)
offset, at, width, decimals = 32, 1, None, 0
while data[offset] != 0x0D:
    name = bytes(data[offset : offset + 11]).split(b"\0")[0].decode("ascii").upper()
    if name == column:
        width, decimals, start = data[offset + 16], data[offset + 17], at
    at += data[offset + 16]
    offset += 32
if width is None:
    sys.exit("no column " + column)
text = ("%*.*f" % (width, decimals, value)).encode("ascii")
for row in range(count):
    record = header + row * length
    if data[record : record + 1] != b"*":
        data[record + start : record + start + width] = text
fresh = os.path.join(os.path.dirname(path), "REPLACED.TMP")
with open(fresh, "wb") as out:
    out.write(data)
os.replace(fresh, path)
for row in dbfread.DBF(path, encoding="cp1251"):
    print(row[column])
