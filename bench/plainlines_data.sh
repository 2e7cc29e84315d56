#!/bin/sh
# Writes the data of the full-redraw benchmark into $QM_BENCH_DATA (default
# build/release/bench-data): PLAIN200K.A, the forest map of 200 000 plain lines that the map
# window opens; plainlines.csv, the same lines as WKT; plainlines.gpkg, made from it by
# ogr2ogr for the GDAL peers; plainlines.extent, the lines' extent in absolute metres.
# With an argument of 16: sixteen times the lines over a sixteen times larger extent
# (PLAIN3200K.A, plainlines16.csv, plainlines16.gpkg, plainlines16.extent).
# Needs the release build with benchmarks (cmake --preset release && cmake --build --preset release).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${QM_BENCH_DATA:-$root/build/release/bench-data}
bin=${QM_BENCH_BIN:-$root/build/release/bin}
size=${1:-1}
stem=plainlines
[ "$size" = 1 ] || stem=plainlines$size
mkdir -p "$data"
"$bin/bench_plainlines" "$data" "$size"
ogr2ogr -f GPKG -overwrite -nln plainlines -a_srs EPSG:32635 -oo KEEP_GEOM_COLUMNS=NO \
  "$data/$stem.gpkg" "$data/$stem.csv"
echo "plainlines_data: $(ogrinfo -ro -so "$data/$stem.gpkg" plainlines | grep 'Feature Count')"
