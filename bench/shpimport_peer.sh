#!/bin/sh
# The Shapefile import of 1 001 000 vertices against GDAL, like for like:
# - whole process: bench_shpimport imports $QM_BENCH_DATA/SHP1M.shp into a new map as the
#   import command does, and ogr2ogr -f Memory reads the same files into memory; then
#   bench_shpimport save imports and saves the map file, and ogr2ogr -f GPKG writes the same
#   files into a GeoPackage; each timed by its processor time (user and system, perf stat's
#   task-clock) and wall time, in turns (which goes first alternates), $QM_BENCH_RUNS times
#   (default 5);
# - from memory: bench_shpimport memory imports the files' bytes held in memory, and
#   bench/gdal_shp_memory.py copies the same bytes from GDAL's in-memory files into a
#   Memory layer in its process (needs python3-gdal; skipped without it); each prints the
#   median of five in-process runs, in turns, $QM_BENCH_RUNS times. The Python is the system's
#   (/usr/bin/python3, where the Debian package puts GDAL's bindings) unless QM_PYTHON names
#   another.
# Prints every run, the medians and the ratios ours / GDAL (goal <= 1). The data is made
# once by bench_shpimport make (a fixed seed).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${QM_BENCH_DATA:-$root/build/release/bench-data}
bin=${QM_BENCH_BIN:-$root/build/release/bin}
runs=${QM_BENCH_RUNS:-5}
py=${QM_PYTHON:-/usr/bin/python3}
shp="$data/SHP1M.shp"
[ -f "$shp" ] || "$bin/bench_shpimport" make "$data"
. "$root/bench/common.sh"
out=$(mktemp)
work=$(mktemp -d)
trap 'rm -f "$out"; rm -rf "$work"' EXIT
# "cpu wall" seconds of one whole process: its task-clock by perf stat (no 10 ms steps) and
# the wall time around it.
seconds() {
  start=$(date +%s.%N)
  perf stat -x, -e task-clock -o "$out" sh -c "exec $1" > /dev/null 2>&1
  end=$(date +%s.%N)
  awk -F, -v w="$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
    '$3 == "task-clock" { printf "%.4f %.4f", $1 / 1000, w }' "$out"
}
# Runs the commands $ours and $peer in turns $runs times, the output files $clean removed
# before each; prints every run and the medians and ratios of processor and wall time under
# the caption $1, the peer named $2.
compare() {
  ours_cpu=""
  ours_wall=""
  peer_cpu=""
  peer_wall=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    if [ $((i % 2)) -eq 0 ]; then
      rm -f $clean
      o=$(seconds "$ours")
      rm -f $clean
      p=$(seconds "$peer")
    else
      rm -f $clean
      p=$(seconds "$peer")
      rm -f $clean
      o=$(seconds "$ours")
    fi
    set -- "$1" "$2" $o
    ours_cpu="$ours_cpu $3"
    ours_wall="$ours_wall $4"
    set -- "$1" "$2" $p
    peer_cpu="$peer_cpu $3"
    peer_wall="$peer_wall $4"
    echo "run $((i + 1)): ours $o s; $2 $p s (processor, wall)"
    i=$((i + 1))
  done
  oc=$(median $ours_cpu)
  ow=$(median $ours_wall)
  pc=$(median $peer_cpu)
  pw=$(median $peer_wall)
  echo "$1, processor time: ours $oc s, $2 $pc s, ours / $2 $(ratio "$oc" "$pc")"
  echo "$1, wall time: ours $ow s, $2 $pw s, ours / $2 $(ratio "$ow" "$pw")"
}
"$bin/bench_shpimport" "$shp"
clean=""
ours="'$bin/bench_shpimport' '$shp'"
peer="ogr2ogr -f Memory mem '$shp'"
compare "whole process, import (goal <= 1.2)" "ogr2ogr-Memory"
clean="$work/SHP1M.A $work/SHP1M.A.extent $work/SHP1M.gpkg"
ours="'$bin/bench_shpimport' save '$shp' '$work/SHP1M.A'"
peer="ogr2ogr -f GPKG '$work/SHP1M.gpkg' '$shp'"
compare "whole process, import and save (goal <= 1)" "ogr2ogr-GPKG"

if ! "$py" -c 'import osgeo.gdal' 2>/dev/null; then
  echo "from memory: skipped (python3-gdal is not installed)"
  exit 0
fi
"$bin/bench_shpimport" memory "$shp" 1 | head -n 1
"$py" "$root/bench/gdal_shp_memory.py" "$shp" 1 | sed -n 2p
ours=""
peer=""
i=0
while [ "$i" -lt "$runs" ]; do
  if [ $((i % 2)) -eq 0 ]; then
    o=$("$bin/bench_shpimport" memory "$shp" 5 | sed -n 's/^median \([0-9.]*\) ms/\1/p')
    p=$("$py" "$root/bench/gdal_shp_memory.py" "$shp" 5 | sed -n 's/^median \([0-9.]*\) ms/\1/p')
  else
    p=$("$py" "$root/bench/gdal_shp_memory.py" "$shp" 5 | sed -n 's/^median \([0-9.]*\) ms/\1/p')
    o=$("$bin/bench_shpimport" memory "$shp" 5 | sed -n 's/^median \([0-9.]*\) ms/\1/p')
  fi
  echo "run $((i + 1)): import from memory $o ms; GDAL in process $p ms"
  ours="$ours $o"
  peer="$peer $p"
  i=$((i + 1))
done
o=$(median $ours)
p=$(median $peer)
echo "from memory: import $o ms, GDAL into a Memory layer $p ms, import / GDAL $(ratio "$o" "$p") (goal <= 1)"
