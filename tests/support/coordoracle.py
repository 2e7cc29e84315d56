# Exact conversions of absolute points (easting, northing) between two coordinate systems,
# for the tests' python readers: UTM zones 34 and 35 (systems 8, 9) through PROJ's cs2cs; a
# pair with a stored polynomial record (the 1970 zones 0..3 into the other systems) by that
# record of the program folder's coordtrans.txt, evaluated in exact rational arithmetic.
import subprocess
from fractions import Fraction


def record(path, source, target):
    """The stored record source -> target: origins and forward coefficients; a pair stored the
    other way round is that record's inverse coefficients with its origins exchanged."""
    found = {}
    current = None
    for raw in open(path):
        words = raw.split("#")[0].split()
        if not words:
            continue
        if words[0] == "record":
            current = (int(words[1]), int(words[2]))
            found[current] = {}
        elif current and words[0] != "end":
            found[current][words[0]] = [Fraction(w) for w in words[1:]]
    if (source, target) in found:
        return found[(source, target)]
    back = found[(target, source)]
    return {"source_origin": back["target_origin"], "target_origin": back["source_origin"],
            "forward_northing": back["inverse_northing"], "forward_easting": back["inverse_easting"]}


def polynomial(rec, points):
    x0, y0 = rec["source_origin"]
    nx, ny = rec["target_origin"]
    out = []
    for e, n in points:
        u, v = (n - x0) / 100000, (e - y0) / 100000
        terms = [1, u, v, u * u, v * v, u * v, u ** 3, v ** 3, u * u * v, u * v * v, u ** 4, v ** 4, u ** 3 * v,
                 u * v ** 3, u * u * v * v]
        north = nx + 100000 * sum(c * t for c, t in zip(rec["forward_northing"], terms))
        east = ny + 100000 * sum(c * t for c, t in zip(rec["forward_easting"], terms))
        out.append((east, north))
    return out


def cs2cs(source, target, points):
    zone = {8: 34, 9: 35}
    text = "".join("%.6f %.6f\n" % (float(e), float(n)) for e, n in points)
    answer = subprocess.run(["cs2cs", "-f", "%.6f", "+proj=utm", "+zone=%d" % zone[source], "+datum=WGS84", "+to",
                             "+proj=utm", "+zone=%d" % zone[target], "+datum=WGS84"],
                            input=text, capture_output=True, text=True, check=True).stdout.split()
    return [(Fraction(answer[i]), Fraction(answer[i + 1])) for i in range(0, len(answer), 3)]


def convert(source, target, points, records):
    if source in (8, 9) and target in (8, 9):
        return cs2cs(source, target, points)
    return polynomial(record(records, source, target), points)
