# The vertices of a forest map file (".A" text) converted into another coordinate system, as
# an independent reader sees them:
#   forestmapconvert.py exact FROM TO SOURCE RECORDS [BOX]
#       one line a vertex of SOURCE's lines section, in file order: "easting northing" of its
#       absolute coordinates (reference point added) converted from system FROM into TO, with
#       four decimals; then the line "box left top right bottom": the box around the
#       converted corners of the view BOX ("left,top,right,bottom", absolute; without it the
#       saved view of SOURCE, LASTBOX), absolute
#   forestmapconvert.py compare FROM TO SOURCE RECORDS CONVERTED [BOX]
#       "count worst box": the vertex count, the largest distance (per axis, metres) of a
#       vertex of CONVERTED from the exact conversion of SOURCE's, and the same of the edges
#       of CONVERTED's saved view from those of the converted view
# Systems and RECORDS as coordoracle.py takes them.
import sys
from fractions import Fraction

from coordoracle import convert

# "КартенЛист=" in the MIK code page of the map files.
SHEET_KEY = bytes([0x8A, 0xA0, 0xB0, 0xB2, 0xA5, 0xAD, 0x8B, 0xA8, 0xB1, 0xB2, 0x3D])


def read_map(path):
    """Reference point, LASTBOX and the vertices (offsets) of the lines section."""
    lines = open(path, "rb").read().split(b"\r\n")
    ref = (Fraction(0), Fraction(0))
    box = None
    at = 0
    while at < len(lines) and lines[at].strip() != b"PARAMETERS":
        at += 1
    while at < len(lines) and lines[at].strip() != b"ENDPARA":
        text = lines[at].strip()
        if text.startswith(SHEET_KEY):
            words = text[len(SHEET_KEY):].split()
            ref = (Fraction(words[-2].decode()), Fraction(words[-1].decode()))
        elif text.startswith(b"LASTBOX="):
            box = [Fraction(v.strip().decode()) for v in text[8:].split(b",")]
        at += 1
    at += 3  # ENDPARA, extent line, corner line
    vertices = []
    while at < len(lines):
        header = lines[at].split()
        at += 1
        if not header or Fraction(header[0].decode()) < 0:
            break
        previous = None
        done = False
        while not done and at < len(lines):
            words = lines[at].split()
            at += 1
            for i in range(0, len(words) - 1, 2):
                point = (Fraction(words[i].decode()), Fraction(words[i + 1].decode()))
                if point == (-1, -1):
                    done = True
                    break
                if point != previous:
                    vertices.append(point)
                previous = point
    return ref, box, vertices


def exact(source, target, path, records, view):
    ref, box, vertices = read_map(path)
    absolute = [(ref[0] + x, ref[1] + y) for x, y in vertices]
    if view:
        ref, box = (0, 0), [Fraction(v) for v in view.split(",")]
    corners = [(ref[0] + box[i], ref[1] + box[j]) for i in (0, 2) for j in (1, 3)]
    converted = convert(source, target, absolute + corners, records)
    points, ends = converted[:len(absolute)], converted[len(absolute):]
    xs, ys = [e for e, _ in ends], [n for _, n in ends]
    return points, (min(xs), min(ys), max(xs), max(ys))


def main():
    mode, source, target = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    records = sys.argv[5]
    if mode == "exact":
        points, box = exact(source, target, sys.argv[4], records, sys.argv[6] if len(sys.argv) > 6 else "")
        for e, n in points:
            print("%.4f %.4f" % (float(e), float(n)))
        print("box %.4f %.4f %.4f %.4f" % tuple(float(v) for v in box))
    elif mode == "compare":
        points, box = exact(source, target, sys.argv[4], records, sys.argv[7] if len(sys.argv) > 7 else "")
        ref, saved_box, vertices = read_map(sys.argv[6])
        if len(vertices) != len(points):
            print(len(vertices), "-", "-")
            return
        worst = max(max(abs(ref[0] + x - e), abs(ref[1] + y - n)) for (x, y), (e, n) in zip(vertices, points))
        saved = (ref[0] + saved_box[0], ref[1] + saved_box[1], ref[0] + saved_box[2], ref[1] + saved_box[3])
        print(len(points), "%.6f" % float(worst), "%.6f" % float(max(abs(a - b) for a, b in zip(saved, box))))


main()
