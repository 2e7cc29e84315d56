#!/usr/bin/python3
"""Another program at work on a dBASE table, for the form tests; reads the bytes itself.

A row is named by its keys: OTDEL and POD, or OTDEL alone in a table without POD.

  otherprogram.py pack TABLE OTDEL [POD]    deletes the row with those keys (trimmed) and
                                            packs: the rows left are written to a copy that
                                            is renamed into place
  otherprogram.py set TABLE OTDEL [POD] COLUMN VALUE
                                            writes VALUE into COLUMN of that row (a text
                                            left-aligned, a number right-aligned), through a
                                            copy renamed into place
  otherprogram.py rows TABLE                one line per live row: its keys (trimmed), a
                                            TAB and the row's bytes in hex
"""
import os
import struct
import sys


KEYS = ('OTDEL', 'POD')


def read(path):
    data = open(path, 'rb').read()
    count, header, width = struct.unpack('<IHH', data[4:12])
    columns, offset = {}, 1
    for d in range(32, header - 1, 32):
        if data[d] == 0x0D:
            break
        name = data[d:d + 11].split(b'\0')[0].decode('ascii').upper()
        columns[name] = (offset, data[d + 16], chr(data[d + 11]))
        offset += data[d + 16]
    rows = [bytearray(data[header + r * width:header + (r + 1) * width]) for r in range(count)]
    return data[:header], columns, rows


def key(columns, row):
    text = lambda c: row[columns[c][0]:columns[c][0] + columns[c][1]].decode('cp1251').strip()
    return '/'.join(text(c) for c in KEYS if c in columns)


def write(path, head, rows):
    head = bytearray(head)
    head[4:8] = struct.pack('<I', len(rows))
    fresh = os.path.join(os.path.dirname(path), 'OTHERPRG.DBF')
    with open(fresh, 'wb') as out:
        out.write(bytes(head) + b''.join(bytes(r) for r in rows) + b'\x1a')
    os.replace(fresh, path)


def main(argv):
    what, path = argv[1], argv[2]
    head, columns, rows = read(path)
    live = [r for r in rows if r[0:1] != b'*']
    if what == 'rows':
        for r in live:
            print(key(columns, r) + '\t' + bytes(r).hex())
        return 0
    keys = sum(1 for c in KEYS if c in columns)
    wanted, argv = '/'.join(argv[3:3 + keys]), argv[:3] + argv[3 + keys:]
    if what == 'pack':
        kept = [r for r in live if key(columns, r) != wanted]
        if len(kept) != len(live) - 1:
            return 1
        write(path, head, kept)
        return 0
    if what == 'set':
        offset, width, kind = columns[argv[3].upper()]
        value = argv[4].encode('cp1251')
        value = value.ljust(width) if kind == 'C' else value.rjust(width)
        for r in rows:
            if r[0:1] != b'*' and key(columns, r) == wanted:
                r[offset:offset + width] = value
                write(path, head, rows)
                return 0
    return 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
