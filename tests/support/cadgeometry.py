# What a cadastral exchange file (".CAD") holds as an independent reader sees it, and the
# parcel areas of a territory's table:
#   cadgeometry.py vertices FILE   one line a vertex of its L records: "easting northing",
#                                  absolute (REFERENCE added), with three decimals
#   cadgeometry.py areas FILE      one line a contour of its C records: "ident area control",
#                                  the area of the ring its sides make (exact, from the
#                                  decimal texts), the control its CONTUR_AREA gives ("-" none)
#   cadgeometry.py net FILE        one line a contour: "ident area", the area of its ring less
#                                  the rings of the contours its CONTROL block puts inside it
#                                  (CONTUR_NESTED outer inner..., CONTUR_SURROUND inner outer);
#                                  a building is no hole of the parcel it stands on
#   cadgeometry.py plost TABLE     one line a row of a KE table (dbfread): "NOMKE PLOST"
#   cadgeometry.py counts FILE     "lines N", "contours N", "texts N", "signs N", "points N" of
#                                  its layers: L and C records, T records whose text is drawn
#                                  (in double quotes), S and P records
#   cadgeometry.py areas FILE FROM TO RECORDS
#                                  the areas of the rings converted from FROM into TO
#   cadgeometry.py vertices FILE FROM TO RECORDS
#                                  the vertices converted from system FROM into TO (as
#                                  coordoracle.py converts), four decimals
#   cadgeometry.py ring FILE IDENT [FROM TO RECORDS]
#                                  one line a vertex of the ring of contour IDENT:
#                                  "northing easting", absolute, converted when FROM TO are
#                                  given, four decimals
import sys
from fractions import Fraction

from coordoracle import convert


def records(path):
    with open(path, encoding="cp1251") as f:
        for raw in f:
            yield raw.strip()


def read(path):
    ref_n, ref_e = Fraction(0), Fraction(0)
    lines, contours, control = {}, [], {}
    current = None
    for text in records(path):
        words = text.split()
        if not words:
            continue
        head = words[0]
        if head == "REFERENCE":
            ref_n, ref_e = Fraction(words[1]), Fraction(words[2])
        elif head == "L":
            current = ("L", int(words[2]))
            lines[current[1]] = []
        elif head == "C":
            current = ("C", words[2])
            contours.append((words[2], []))
        elif head == "CONTUR_AREA":
            control[words[1]] = words[2]
        elif head[0].isdigit() or head[0] == "-":
            if current and current[0] == "L":
                for group in text.split(";"):
                    values = group.split()
                    if values:
                        lines[current[1]].append((Fraction(values[1]), Fraction(values[2])))
            elif current and current[0] == "C":
                contours[-1][1].extend(abs(int(w)) for w in words)
        else:
            current = None
    return ref_n, ref_e, lines, contours, control


def ring(lines, sides):
    points = list(lines[sides[0]])
    for k, side in enumerate(sides[1:]):
        nxt = lines[side]
        if k == 0 and nxt[0] != points[-1] and nxt[-1] != points[-1]:
            points.reverse()
        points += nxt[1:] if nxt[0] == points[-1] else list(reversed(nxt))[1:]
    return points


def area(points):
    total = Fraction(0)
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        total += x0 * y1 - x1 * y0
    return abs(total) / 2


def inside(path):
    pairs = set()
    for text in records(path):
        words = text.split()
        if len(words) >= 3 and words[0] == "CONTUR_NESTED":
            pairs.update((inner, words[1]) for inner in words[2:])
        elif len(words) >= 3 and words[0] == "CONTUR_SURROUND":
            pairs.add((words[1], words[2]))
    # A building (district.parcel.building) stands on its parcel and is part of it.
    return {(inner, outer) for inner, outer in pairs if inner.count(".") < 2 or outer.count(".") == 2}


def counts(path):
    seen = {"L": 0, "C": 0, "T": 0, "S": 0, "P": 0}
    text = False
    for line in records(path):
        words = line.split()
        if text and line.startswith('"'):
            seen["T"] += 1
        text = bool(words) and words[0] == "T"
        if words and words[0] in ("L", "C", "S", "P"):
            seen[words[0]] += 1
    for name, key in (("lines", "L"), ("contours", "C"), ("texts", "T"), ("signs", "S"), ("points", "P")):
        print(name, seen[key])


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "counts":
        counts(path)
        return
    if mode == "plost":
        import dbfread

        for row in dbfread.DBF(path, encoding="cp1251"):
            print(int(row["NOMKE"]), "%.2f" % row["PLOST"])
        return
    ref_n, ref_e, lines, contours, control = read(path)
    systems = [int(v) for v in sys.argv[-3:-1]] if len(sys.argv) > 5 else None

    def absolute(points):
        out = [(ref_e + east, ref_n + north) for north, east in points]
        return convert(systems[0], systems[1], out, sys.argv[-1]) if systems else out

    if mode == "vertices":
        points = absolute([p for number in lines for p in lines[number]])
        for east, north in points:
            print(("%.4f %.4f" if systems else "%.3f %.3f") % (float(east), float(north)))
    elif mode == "ring":
        sides = next(s for ident, s in contours if ident == sys.argv[3])
        for east, north in absolute(ring(lines, sides)):
            print("%.4f %.4f" % (float(north), float(east)))
    elif mode == "net":
        gross = {ident: area(ring(lines, sides)) for ident, sides in contours}
        holes = inside(path)
        for ident in gross:
            # A contour the file never draws takes nothing off.
            net = gross[ident] - sum(gross.get(inner, 0) for inner, outer in holes if outer == ident)
            print(ident, "%.6f" % float(net))
    elif mode == "areas":
        for ident, sides in contours:
            points = ring(lines, sides)
            print(ident, "%.6f" % float(area(absolute(points) if systems else points)), control.get(ident, "-"))


main()
