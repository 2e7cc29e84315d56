# What a binary cadastral map file (".a", the layout of V6.23 this program writes) holds, as an
# independent reader sees it:
#   cadmapfile.py counts MAP     "lines N", "contours N", "texts N", "signs N", "points N", a
#                                line each
#   cadmapfile.py vertices MAP   one line a vertex of its lines: "easting northing", absolute
#                                (the reference point added), with three decimals
#   cadmapfile.py contours MAP   one line a contour: "group number", the number as the map
#                                keeps it, blanks taken off
#   cadmapfile.py texts MAP      one line a text: "type easting northing text" (the text as
#                                latin-1), absolute, with three decimals
# Layout (little-endian): the header line, a 16-byte fixed header, the header block led by
# the offset of its end, four texts, the extent and the sheet corners (singles), the
# reference point (two doubles); then the line, territory, text, sign and point sections.
import struct
import sys


class In:
    def __init__(self, data):
        self.b = data
        self.p = 0

    def take(self, fmt):
        v = struct.unpack_from("<" + fmt, self.b, self.p)
        self.p += struct.calcsize("<" + fmt)
        return v if len(v) > 1 else v[0]

    def s(self):
        n = self.take("B")
        t = self.b[self.p:self.p + n]
        self.p += n
        return t


def read(path):
    data = open(path, "rb").read()
    if not data.startswith(b"PRYX V6.23"):
        raise SystemExit("not a V6.23 map: %r" % data[:12])
    r = In(data)
    r.p = data.index(b"\r\n") + 2 + 16
    r.p = r.take("i")  # the header block's end
    for _ in range(4):
        r.s()
    r.take("4f")
    r.take("8f")
    ox, oy = r.take("2d")
    lines = []
    while True:
        t = r.take("h")
        if t == -1:
            break
        for _ in range(r.take("i")):
            r.take("BBfBiBfBhB")
            if r.take("B"):
                raise SystemExit("extra data of an older writer")
            points = []
            for _ in range(r.take("i")):
                x, y, _, _ = r.take("ffii")
                points.append((ox + x, oy + y))
            lines.append((t, points))
    contours = []
    while True:
        group = r.s()
        if not group:
            break
        r.take("ii")
        while True:
            number = r.s()
            if not number:
                break
            r.take("6fiBhBBBh")
            for _ in range(r.take("B")):
                r.s()
                r.s()
            refs = r.take("h")
            r.take("%di" % refs) if refs else None
            contours.append((group.decode("latin-1"), number.decode("latin-1").strip()))
    texts = []
    while True:
        t = r.take("h")
        if t == -1:
            break
        for _ in range(r.take("i")):
            r.take("BB")
            x, y = r.take("ff")
            r.take("BffhB")
            if t == 0:
                r.take("4f3B")
            texts.append((t, ox + x, oy + y, r.s().decode("latin-1")))
    signs = 0
    while True:
        t = r.take("h")
        if t == -1:
            break
        n = r.take("i")
        r.take("%dB" % (n * 21)) if n else None
        signs += n
    points = 0
    while True:
        t = r.take("h")
        if t == -1:
            break
        for _ in range(r.take("i")):
            r.take("BB11sddf3B3d4BhB")
            r.s()
            points += 1
    return lines, contours, texts, signs, points


def main():
    mode, path = sys.argv[1], sys.argv[2]
    lines, contours, texts, signs, points = read(path)
    if mode == "counts":
        print("lines", len(lines))
        print("contours", len(contours))
        print("texts", len(texts))
        print("signs", signs)
        print("points", points)
    elif mode == "vertices":
        for _, vertices in lines:
            for x, y in vertices:
                print("%.3f %.3f" % (x, y))
    elif mode == "contours":
        for group, number in contours:
            print(group, number)
    elif mode == "texts":
        for t, x, y, text in texts:
            print(t, "%.3f %.3f" % (x, y), text)


main()
