#!/usr/bin/python3
# rasterize_memory.py <lines> <extent file> [repeats]: the from-memory peer of the full
# redraw. The lines (any OGR source, e.g. plainlines.gpkg) are copied into a Memory layer and
# a 1920 x 1080 MEM raster of the extent (xmin ymin xmax ymax) is made, both before any timing;
# polygons are copied as their boundaries (the rings a map draws, not the fills a rasterized
# polygon gets); then only gdal.RasterizeLayer is timed, burning every line, `repeats` times (default 5) for
# each of the default rule and ALL_TOUCHED, the raster cleared between calls. Prints one line
# per variant: "<variant> median <seconds> s, processor <seconds> s" (the wall clock and the
# processor time of the process, which a loaded machine disturbs less).
import sys
import time

from osgeo import gdal, ogr

WIDTH, HEIGHT = 1920, 1080


def median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def main():
    if len(sys.argv) not in (3, 4):
        sys.stderr.write("usage: rasterize_memory.py <lines> <extent file> [repeats]\n")
        return 2
    gdal.UseExceptions()
    ogr.UseExceptions()
    repeats = max(1, int(sys.argv[3])) if len(sys.argv) == 4 else 5
    with open(sys.argv[2]) as f:
        xmin, ymin, xmax, ymax = (float(v) for v in f.read().split())
    source = ogr.Open(sys.argv[1])
    memory = ogr.GetDriverByName("Memory").CreateDataSource("lines")
    input_layer = source.GetLayer(0)
    if ogr.GT_Flatten(input_layer.GetGeomType()) in (ogr.wkbPolygon, ogr.wkbMultiPolygon):
        layer = memory.CreateLayer("lines", input_layer.GetSpatialRef(), ogr.wkbMultiLineString)
        for feature in input_layer:
            boundary = ogr.Feature(layer.GetLayerDefn())
            boundary.SetGeometry(feature.GetGeometryRef().GetBoundary())
            layer.CreateFeature(boundary)
    else:
        layer = memory.CopyLayer(input_layer, "lines")
    input_layer = None
    source = None
    raster = gdal.GetDriverByName("MEM").Create("", WIDTH, HEIGHT, 1, gdal.GDT_Byte)
    raster.SetGeoTransform((xmin, (xmax - xmin) / WIDTH, 0, ymax, 0, -(ymax - ymin) / HEIGHT))
    srs = layer.GetSpatialRef()
    if srs is not None:
        raster.SetProjection(srs.ExportToWkt())
    band = raster.GetRasterBand(1)
    for variant, options in (("default", []), ("all_touched", ["ALL_TOUCHED=TRUE"])):
        wall, processor = [], []
        for _ in range(repeats):
            band.Fill(0)
            start, start_processor = time.perf_counter(), time.process_time()
            gdal.RasterizeLayer(raster, [1], layer, burn_values=[255], options=options)
            processor.append(time.process_time() - start_processor)
            wall.append(time.perf_counter() - start)
        print(f"{variant} median {median(wall):.4f} s, processor {median(processor):.4f} s"
              f" ({layer.GetFeatureCount()} lines)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
