#!/bin/sh
# The redraw of a map of 40 000 imported polygons against GDAL burning the same Shapefile's
# rings into a 1920 x 1080 raster of its extent, both from memory (bench/README.md):
# bench_shpimport make40k writes SHP40K.shp once (a fixed seed) and bench_shpimport save imports
# it into a new map, saved as SHP40K.A with the whole map in view; bench_redraw opens that map
# once and times its redraws (the median of 3, with the vertex dots of "Подробни точки" and
# without them: QM_BENCH_DOTS=0); bench/rasterize_memory.py copies the polygons' boundaries into
# a Memory layer once and times gdal.RasterizeLayer alone (the median of 3, default rule and
# ALL_TOUCHED). Both by processor time (wall clock in brackets), in turns (which goes first
# alternates), $QM_BENCH_RUNS times (default 5); prints every run, the medians and the ratios
# ours / GDAL (goal <= 1).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${QM_BENCH_DATA:-$root/build/release/bench-data}
bin=${QM_BENCH_BIN:-$root/build/release/bin}
runs=${QM_BENCH_RUNS:-5}
shp="$data/SHP40K.shp"
map="$data/SHP40K.A"
[ -f "$shp" ] || "$bin/bench_shpimport" make40k "$data"
[ -f "$map" ] || "$bin/bench_shpimport" save "$shp" "$map"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
. "$root/bench/common.sh"
redraw() {
  redraw_medians "$map" "$out/$1"
}
peer() {
  /usr/bin/python3 "$root/bench/rasterize_memory.py" "$shp" "$map.extent" 3 > "$out/peer" 2> /dev/null
}
field() {
  peer_field "$out/peer" "$1" "$2"
}
echo "load: $(uptime)"
"$bin/bench_redraw" "$map" 0 2> /dev/null | sed 's/;.*//'
echo "SHP40K.A, 1920 x 1080, from memory (processor time; wall clock in brackets):"
ours="" plain="" dflt="" touched=""
i=0
while [ "$i" -lt "$runs" ]; do
  if [ $((i % 2)) = 0 ]; then peer; fi
  redraw dots
  QM_BENCH_DOTS=0 redraw lines
  if [ $((i % 2)) = 1 ]; then peer; fi
  read -r rw r < "$out/dots"
  read -r lw l < "$out/lines"
  d=$(field default 2)
  a=$(field all_touched 2)
  ours="$ours $r"
  plain="$plain $l"
  dflt="$dflt $d"
  touched="$touched $a"
  echo "  run $((i + 1)): redraw $r s ($rw), without dots $l s ($lw);" \
    "RasterizeLayer $d s ($(field default 1)), ALL_TOUCHED $a s ($(field all_touched 1))"
  i=$((i + 1))
done
w=$(median $ours)
l=$(median $plain)
d=$(median $dflt)
a=$(median $touched)
echo "  medians: redraw $w s, without dots $l s; RasterizeLayer $d s; ALL_TOUCHED $a s"
echo "  redraw / RasterizeLayer: $(ratio "$w" "$d"); redraw / ALL_TOUCHED: $(ratio "$w" "$a") (goal <= 1)"
echo "  without vertex dots / RasterizeLayer: $(ratio "$l" "$d"); / ALL_TOUCHED: $(ratio "$l" "$a")"
echo "load: $(uptime)"
