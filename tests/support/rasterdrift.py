# How far a converted raster's picture and reference points lie from where the exact
# conversion puts them, read from the raster's tile file as an independent reader sees it:
#   rasterdrift.py TILES RECORDS SYSTEMS POINTS
# TILES: the tile file (".BMPPRYX"); RECORDS: the program folder's coordtrans.txt; SYSTEMS: the
# chain of systems the raster went through, "3,9,3,9"; POINTS: the reference points before the
# first conversion, "easting,northing,marker;..." (absolute; marker 1 where a dark square of
# the picture is centred on the point).
# Prints "width height" of the picture, then a line per reference point in the order of the
# file: "column row tie map marker", where tie is the distance (in pixels of the picture) from
# the point's pixel, placed by the file's bounds, to its map position; map the distance from its
# map position to the exact conversion of its first position; marker the distance from the
# centre of the dark square near the point to that conversion (-1 without a marker). The
# level 0 tiles are decoded by GDAL.
import struct
import sys

import numpy
from osgeo import gdal

from coordoracle import convert

gdal.UseExceptions()


def read_tiles(path):
    data = open(path, "rb").read()
    left, top, right, bottom = struct.unpack_from("<4f", data, 0)
    at = 18
    version, = struct.unpack_from("<i", data, at)
    refx = refy = 0.0
    if version < 4:
        refx, refy = struct.unpack_from("<2d", data, at + 4)
        at += 20
    length, = struct.unpack_from("<i", data, at)
    at += 4 + length + 1
    count, = struct.unpack_from("<i", data, at)
    at += 4
    points = []
    for _ in range(count):
        col, row, x, y, _use = struct.unpack_from("<iiffB", data, at)
        points.append((col, row, x + refx, y + refy))
        at += 17
    width, height, _kind = struct.unpack_from("<iiB", data, at)
    at += 9
    length, = struct.unpack_from("<i", data, at)
    at += 4 + length
    end, count = struct.unpack_from("<qi", data, at)
    at += 12
    tiles = []
    for _ in range(count):
        offset, x0, y0, level = struct.unpack_from("<qiii", data, at + 18)
        tiles.append((offset, x0, y0, level))
        at += 38
    offsets = sorted(t[0] for t in tiles if t[0] >= 0) + [end]
    picture = numpy.full((height, width), 255.0)
    for offset, x0, y0, level in tiles:
        if level != 0 or offset < 0:
            continue
        stream = data[offset:offsets[offsets.index(offset) + 1]]
        gdal.FileFromMemBuffer("/vsimem/tile.jpg", stream)
        bands = gdal.Open("/vsimem/tile.jpg").ReadAsArray().astype(float)
        gdal.Unlink("/vsimem/tile.jpg")
        grey = bands.mean(axis=0) if bands.ndim == 3 else bands
        h, w = grey.shape
        h, w = min(h, height - y0), min(w, width - x0)
        picture[y0:y0 + h, x0:x0 + w] = grey[:h, :w]
    box = (left + refx, top + refy, right + refx, bottom + refy)
    return box, width, height, points, picture


def main():
    tiles, records, chain = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3].split(",")]
    first = [tuple(float(v) for v in p.split(",")) for p in sys.argv[4].split(";")]
    exact = [(e, n) for e, n, _ in first]
    for source, target in zip(chain, chain[1:]):
        exact = convert(source, target, exact, records)
    box, width, height, points, picture = read_tiles(tiles)
    left, south, right, north = box
    sx, sy = (right - left) / width, (north - south) / height
    print(width, height)
    for (col, row, x, y), (e, n), (_, _, marker) in zip(points, exact, first):
        e, n = float(e), float(n)
        tie = ((left + col * sx - x) ** 2 + (north - row * sy - y) ** 2) ** 0.5 / sx
        far = ((x - e) ** 2 + (y - n) ** 2) ** 0.5 / sx
        off = -1.0
        if marker:
            cx, cy = (e - left) / sx, (north - n) / sy
            x0, y0 = max(0, int(cx) - 20), max(0, int(cy) - 20)
            window = picture[y0:int(cy) + 21, x0:int(cx) + 21] < 128
            rows, cols = numpy.nonzero(window)
            if len(rows):
                mx, my = cols.mean() + x0 + 0.5, rows.mean() + y0 + 0.5
                off = ((mx - cx) ** 2 + (my - cy) ** 2) ** 0.5
        print(col, row, "%.3f %.3f %.3f" % (tie, far, off))


main()
