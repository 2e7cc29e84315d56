#!/bin/sh
# The full redraw of 200 000 plain lines against its peer: gdal_rasterize burns the lines of
# $QM_BENCH_DATA/plainlines.gpkg (bench/plainlines_data.sh) into a 1920 x 1080 raster of
# their extent, timed as a whole process (start, read, draw, write); bench_redraw redraws
# PLAIN200K.A, the same lines, at 1920 x 1080 as the map window does. The two run in turns,
# $QM_BENCH_RUNS times (default 5); prints every run, the medians in seconds and the ratio
# redraw / gdal_rasterize (goal <= 1). QM_WINDOW_SECONDS, when set, stands for the redraw
# median instead (a window measured by other means).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${QM_BENCH_DATA:-$root/build/release/bench-data}
bin=${QM_BENCH_BIN:-$root/build/release/bin}
runs=${QM_BENCH_RUNS:-5}
read -r xmin ymin xmax ymax < "$data/plainlines.extent"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
median() {
  printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}
peer=""
ours=""
i=0
while [ "$i" -lt "$runs" ]; do
  start=$(date +%s.%N)
  gdal_rasterize -q -burn 255 -ot Byte -ts 1920 1080 -te "$xmin" "$ymin" "$xmax" "$ymax" \
    -l plainlines "$data/plainlines.gpkg" "$out/plainlines.tif"
  end=$(date +%s.%N)
  t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  rm -f "$out/plainlines.tif"
  line="gdal_rasterize run $((i + 1)): $t s"
  peer="$peer $t"
  if [ -z "${QM_WINDOW_SECONDS:-}" ] && [ -x "$bin/bench_redraw" ]; then
    r=$("$bin/bench_redraw" "$data/PLAIN200K.A" 3 2>/dev/null | sed -n 's/.*redraw median \([0-9.]*\) s.*/\1/p')
    line="$line; redraw: $r s"
    ours="$ours $r"
  fi
  echo "$line"
  i=$((i + 1))
done
g=$(median $peer)
echo "gdal_rasterize median: $g s"
w=${QM_WINDOW_SECONDS:-}
if [ -z "$w" ] && [ -n "$ours" ]; then
  w=$(median $ours)
  echo "redraw median: $w s"
fi
if [ -n "$w" ]; then
  echo "redraw / gdal_rasterize: $(awk -v w="$w" -v g="$g" 'BEGIN { printf "%.2f", w / g }') (goal <= 1)"
fi
