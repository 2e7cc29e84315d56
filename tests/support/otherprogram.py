#!/usr/bin/python3
"""Another program at work on a dBASE table, for the tests; reads and writes the bytes itself.

A row is named by its keys, OTDEL and POD (OTDEL alone in a table without POD), or as "#N",
the N-th live row in record order.

  otherprogram.py pack TABLE ROW            deletes the row and packs
  otherprogram.py set TABLE ROW COLUMN VALUE
                                            writes VALUE into COLUMN of the row (a text
                                            left-aligned, a number right-aligned)
  otherprogram.py reverse TABLE             puts the live rows in reverse order
  otherprogram.py swap TABLE ROW ROW        exchanges the places of two rows
  otherprogram.py like TABLE ROW [COLUMN VALUE]...
                                            appends a copy of the row with those columns set
  otherprogram.py again TABLE ROW [COLUMN VALUE]...
                                            deletes the row, packs and appends a row of its
                                            bytes with those columns set
  otherprogram.py rows TABLE                one line per live row: its keys (trimmed), a
                                            TAB and the row's bytes in hex

Steps joined by "then" ("pack T 1 б then set 30 з SHEMA 9x9": the table is named once, in the
first) are made on the rows in memory and written at once, as a program that packs and edits
before it saves. Every write goes to a copy that is renamed into place; the header keeps its
date.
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


def find(columns, rows, args):
    """The index in rows of the row the arguments name, and the arguments after the name."""
    live = [i for i, r in enumerate(rows) if r[0:1] != b'*']
    if args[0].startswith('#'):
        n = int(args[0][1:])
        return (live[n - 1] if 0 < n <= len(live) else None), args[1:]
    keys = sum(1 for c in KEYS if c in columns)
    wanted = '/'.join(args[:keys])
    named = [i for i in live if key(columns, rows[i]) == wanted]
    return (named[0] if len(named) == 1 else None), args[keys:]


def put(columns, row, column, text):
    offset, width, kind = columns[column.upper()]
    value = text.encode('cp1251')
    row[offset:offset + width] = value.ljust(width) if kind in 'CD' else value.rjust(width)


def step(what, args, columns, rows):
    """One step over the rows: the rows afterwards, or None when it cannot be made."""
    if what == 'reverse':
        return [r for r in rows if r[0:1] != b'*'][::-1]
    at, args = find(columns, rows, args)
    if at is None:
        return None
    if what == 'pack':
        return [r for i, r in enumerate(rows) if i != at and r[0:1] != b'*']
    if what == 'set':
        put(columns, rows[at], args[0], args[1])
        return rows
    if what == 'swap':
        other, _ = find(columns, rows, args)
        if other is None:
            return None
        rows[at], rows[other] = rows[other], rows[at]
        return rows
    if what in ('like', 'again'):
        copy = bytearray(rows[at])
        for column, text in zip(args[0::2], args[1::2]):
            put(columns, copy, column, text)
        if what == 'again':
            rows = [r for i, r in enumerate(rows) if i != at and r[0:1] != b'*']
        return rows + [copy]
    return None


def main(argv):
    what, path = argv[1], argv[2]
    head, columns, rows = read(path)
    if what == 'rows':
        for r in rows:
            if r[0:1] != b'*':
                print(key(columns, r) + '\t' + bytes(r).hex())
        return 0
    steps, current = [], [what]
    for word in argv[3:]:
        if word == 'then':
            steps.append(current)
            current = []
        else:
            current.append(word)
    steps.append(current)
    for words in steps:
        rows = step(words[0], words[1:], columns, rows)
        if rows is None:
            return 1
    write(path, head, rows)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
