#!/usr/bin/env python3
"""GDAL's side of the Shapefile import from memory (bench/shpimport_peer.sh).

    gdal_shp_memory.py <file.shp> [n]

Puts the ".shp", ".shx" and ".dbf" bytes into GDAL's in-memory file system, then n times
(default 5), in this one process: opens the Shapefile there and copies it into a new layer
of the Memory driver, as ogr2ogr -f Memory does (every geometry and attribute read and
stored). Prints every processor time, their median in milliseconds, and the features and vertices of the
last copy, so that both sides are seen to hold the same.
"""
import statistics
import sys
import time

from osgeo import gdal

gdal.UseExceptions()


def main():
    shp = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    base = shp[:-4]
    names = []
    for ext in (".shp", ".shx", ".dbf"):
        name = "/vsimem/shpimport/SHP1M" + ext
        with open(base + ext, "rb") as f:
            gdal.FileFromMemBuffer(name, f.read())
        names.append(name)
    times = []
    copy = None
    try:
        for _ in range(runs):
            copy = None
            start = time.process_time()
            source = gdal.OpenEx(names[0], gdal.OF_VECTOR)
            copy = gdal.VectorTranslate("", source, format="Memory")
            source = None
            times.append((time.process_time() - start) * 1000)
        layer = copy.GetLayer(0)
        features = vertices = 0
        for feature in layer:
            geometry = feature.GetGeometryRef()
            features += 1
            for i in range(geometry.GetGeometryCount()):
                vertices += geometry.GetGeometryRef(i).GetPointCount()
        copy = None
    finally:
        for name in names:
            gdal.Unlink(name)
    for t in times:
        print(f"GDAL from memory: {t:.1f} ms")
    print(f"{features} features, {vertices} vertices")
    print(f"median {statistics.median(times):.1f} ms")


main()
