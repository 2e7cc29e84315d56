# What a cadastral exchange file (".CAD") holds as an independent reader sees it, and the
# parcel areas of a territory's table:
#   cadgeometry.py vertices FILE   one line a vertex of its L records: "easting northing",
#                                  absolute (REFERENCE added), with three decimals
#   cadgeometry.py areas FILE      one line a contour of its C records: "ident area control",
#                                  the area of the ring its sides make (exact, from the
#                                  decimal texts), the control its CONTUR_AREA gives ("-" none)
#   cadgeometry.py plost TABLE     one line a row of a KE table (dbfread): "NOMKE PLOST"
import sys
from fractions import Fraction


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


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "plost":
        import dbfread

        for row in dbfread.DBF(path, encoding="cp1251"):
            print(int(row["NOMKE"]), "%.2f" % row["PLOST"])
        return
    ref_n, ref_e, lines, contours, control = read(path)
    if mode == "vertices":
        for number in lines:
            for north, east in lines[number]:
                print("%.3f %.3f" % (float(ref_e + east), float(ref_n + north)))
    elif mode == "areas":
        for ident, sides in contours:
            print(ident, "%.6f" % float(area(ring(lines, sides))), control.get(ident, "-"))


main()
