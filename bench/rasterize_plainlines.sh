#!/bin/sh
# The peer of the window's full redraw: gdal_rasterize burns the 200 000 plain lines of
# $QM_BENCH_DATA/plainlines.gpkg (bench/plainlines_data.sh) into a 1920 x 1080 raster of
# their extent, timed as a whole process (start, read, draw, write), $QM_BENCH_RUNS times
# (default 5); prints every run and the median in seconds. With QM_WINDOW_SECONDS set to the
# window's median redraw of PLAIN200K.A at 1920 x 1080, prints the ratio window / peer too.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${QM_BENCH_DATA:-$root/build/release/bench-data}
runs=${QM_BENCH_RUNS:-5}
read -r xmin ymin xmax ymax < "$data/plainlines.extent"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
times=""
i=0
while [ "$i" -lt "$runs" ]; do
  start=$(date +%s.%N)
  gdal_rasterize -q -burn 255 -ot Byte -ts 1920 1080 -te "$xmin" "$ymin" "$xmax" "$ymax" \
    -l plainlines "$data/plainlines.gpkg" "$out/plainlines.tif"
  end=$(date +%s.%N)
  t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  echo "gdal_rasterize run $((i + 1)): $t s"
  times="$times $t"
  rm -f "$out/plainlines.tif"
  i=$((i + 1))
done
median=$(printf '%s\n' $times | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}')
echo "gdal_rasterize median: $median s"
if [ -n "${QM_WINDOW_SECONDS:-}" ]; then
  echo "window / gdal_rasterize: $(awk -v w="$QM_WINDOW_SECONDS" -v g="$median" 'BEGIN { printf "%.2f", w / g }') (goal <= 1)"
fi
