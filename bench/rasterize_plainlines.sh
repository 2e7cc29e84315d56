#!/bin/sh
# The full redraw of the plain lines against GDAL burning the same lines into a 1920 x 1080
# raster of their extent, measured like for like (bench/README.md):
# - from memory: bench_redraw opens PLAIN200K.A once and times its redraws of the whole
#   view (the median of 3); bench/rasterize_memory.py copies plainlines.gpkg into a Memory
#   layer once and times gdal.RasterizeLayer alone (the median of 3, default rule and
#   ALL_TOUCHED); both by the processor time of the call, which a loaded machine disturbs
#   less than the wall clock (the wall-clock medians are printed in brackets); our redraw is
#   also timed with the vertex dots off (QM_BENCH_DOTS=0: the lines alone, as GDAL draws them);
# - whole process: bench_redraw opening the map and drawing it once against gdal_rasterize
#   reading the GeoPackage, burning the lines and writing a TIFF, each by its processor time
#   (user and system).
# The sides run in turns (which goes first alternates), $QM_BENCH_RUNS times (default 5); prints
# every run, the medians in seconds and the ratios ours / GDAL (goal <= 1). An argument of 16
# takes the data of sixteen times the lines (bench/plainlines_data.sh 16), in the same window.
# QM_WINDOW_SECONDS, when set, stands for the from-memory redraw median (a window measured by
# other means).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${QM_BENCH_DATA:-$root/build/release/bench-data}
bin=${QM_BENCH_BIN:-$root/build/release/bin}
runs=${QM_BENCH_RUNS:-5}
size=${1:-1}
stem=plainlines
map=PLAIN200K.A
if [ "$size" != 1 ]; then
  stem=plainlines$size
  map=PLAIN$((200 * size))K.A
fi
read -r xmin ymin xmax ymax < "$data/$stem.extent"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
. "$root/bench/common.sh"
# Processor time (user + system) of a whole process, in seconds.
seconds() {
  /usr/bin/time -f '%U %S' -o "$out/time" "$@" > /dev/null 2>&1
  awk '{ printf "%.3f", $1 + $2 }' "$out/time"
}
# Writes "<wall> <processor>", the medians of 3 redraws after the first paint, to $out/$1.
redraw() {
  redraw_medians "$data/$map" "$out/$1"
}
peer() {
  /usr/bin/python3 "$root/bench/rasterize_memory.py" "$data/$stem.gpkg" "$data/$stem.extent" 3 > "$out/peer"
}
field() {
  peer_field "$out/peer" "$1" "$2"
}
gdal() {
  seconds gdal_rasterize -q -burn 255 -ot Byte -ts 1920 1080 -te "$xmin" "$ymin" "$xmax" "$ymax" \
    -l plainlines "$data/$stem.gpkg" "$out/lines.tif"
}
echo "load: $(uptime)"
echo "$map, 1920 x 1080, from memory (processor time; wall clock in brackets):"
ours=""
plain=""
dflt=""
touched=""
r="" rw="" l="" lw=""
i=0
while [ "$i" -lt "$runs" ]; do
  if [ $((i % 2)) = 0 ]; then peer; fi
  if [ -z "${QM_WINDOW_SECONDS:-}" ]; then
    redraw dots
    QM_BENCH_DOTS=0 redraw lines
    read -r rw r < "$out/dots"
    read -r lw l < "$out/lines"
    ours="$ours $r"
    plain="$plain $l"
  fi
  if [ $((i % 2)) = 1 ]; then peer; fi
  d=$(field default 2)
  a=$(field all_touched 2)
  dflt="$dflt $d"
  touched="$touched $a"
  echo "  run $((i + 1)): redraw $r s ($rw), without dots $l s ($lw);" \
    "RasterizeLayer $d s ($(field default 1)), ALL_TOUCHED $a s ($(field all_touched 1))"
  i=$((i + 1))
done
w=${QM_WINDOW_SECONDS:-$(median $ours)}
d=$(median $dflt)
a=$(median $touched)
echo "  medians: redraw $w s; RasterizeLayer $d s; ALL_TOUCHED $a s"
echo "  redraw / RasterizeLayer: $(ratio "$w" "$d"); redraw / ALL_TOUCHED: $(ratio "$w" "$a") (goal <= 1)"
if [ -n "$plain" ]; then
  l=$(median $plain)
  echo "  without vertex dots: $l s; / RasterizeLayer: $(ratio "$l" "$d"); / ALL_TOUCHED: $(ratio "$l" "$a")"
fi
echo "$map, 1920 x 1080, whole process (processor time):"
ours=""
peers=""
i=0
while [ "$i" -lt "$runs" ]; do
  if [ $((i % 2)) = 0 ]; then g=$(gdal); fi
  o=$(seconds "$bin/bench_redraw" "$data/$map" 0)
  if [ $((i % 2)) = 1 ]; then g=$(gdal); fi
  rm -f "$out/lines.tif"
  echo "  run $((i + 1)): bench_redraw (open and draw) $o s; gdal_rasterize $g s"
  ours="$ours $o"
  peers="$peers $g"
  i=$((i + 1))
done
o=$(median $ours)
g=$(median $peers)
echo "  medians: bench_redraw $o s; gdal_rasterize $g s"
echo "  bench_redraw / gdal_rasterize: $(ratio "$o" "$g") (goal <= 1)"
echo "load: $(uptime)"
