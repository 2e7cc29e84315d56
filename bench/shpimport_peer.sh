#!/bin/sh
# The Shapefile import of 1 001 000 vertices against GDAL, like for like:
# - whole process: bench_shpimport imports $QM_BENCH_DATA/SHP1M.shp into a new map as the
#   import command does, and ogr2ogr -f Memory reads the same files into memory; each timed
#   by its processor time (user and system) and wall time, in turns (which goes first
#   alternates), $QM_BENCH_RUNS times (default 5);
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
trap 'rm -f "$out"' EXIT
# "cpu wall" seconds of one whole process.
seconds() {
  /usr/bin/time -f '%U %S %e' -o "$out" "$@" > /dev/null
  awk '{ printf "%.3f %.3f", $1 + $2, $3 }' "$out"
}
"$bin/bench_shpimport" "$shp"
ours_cpu=""
ours_wall=""
peer_cpu=""
peer_wall=""
i=0
while [ "$i" -lt "$runs" ]; do
  if [ $((i % 2)) -eq 0 ]; then
    o=$(seconds "$bin/bench_shpimport" "$shp")
    p=$(seconds ogr2ogr -f Memory mem "$shp")
  else
    p=$(seconds ogr2ogr -f Memory mem "$shp")
    o=$(seconds "$bin/bench_shpimport" "$shp")
  fi
  set -- $o
  ours_cpu="$ours_cpu $1"
  ours_wall="$ours_wall $2"
  set -- $p
  peer_cpu="$peer_cpu $1"
  peer_wall="$peer_wall $2"
  echo "run $((i + 1)): import $o s; ogr2ogr $p s (processor, wall)"
  i=$((i + 1))
done
oc=$(median $ours_cpu)
ow=$(median $ours_wall)
pc=$(median $peer_cpu)
pw=$(median $peer_wall)
echo "whole process, processor time: import $oc s, ogr2ogr $pc s, import / ogr2ogr $(ratio "$oc" "$pc") (goal <= 1)"
echo "whole process, wall time: import $ow s, ogr2ogr $pw s, import / ogr2ogr $(ratio "$ow" "$pw")"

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
