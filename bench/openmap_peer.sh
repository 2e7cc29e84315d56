#!/bin/sh
# Opening a map against GDAL reading the same vertices: bench_mapmemory opens PLAIN200K.A
# (the file read, parsed and put into a document) and ogrinfo reads plainlines.csv, the same
# 200 000 lines as WKT, parsing every geometry for the layer's extent (bench/plainlines_data.sh
# writes both). Each is timed as a whole process by its processor time (user and system, which
# a loaded machine disturbs less than the wall clock), in turns, $QM_BENCH_RUNS times (default
# 5); prints every run, the medians in seconds and the ratio open / GDAL (goal <= 1).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${QM_BENCH_DATA:-$root/build/release/bench-data}
bin=${QM_BENCH_BIN:-$root/build/release/bin}
runs=${QM_BENCH_RUNS:-5}
. "$root/bench/common.sh"
seconds() {
  /usr/bin/time -f '%U %S' -o "$out" "$@" > /dev/null
  awk '{ printf "%.3f", $1 + $2 }' "$out"
}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
ours=""
peer=""
i=0
while [ "$i" -lt "$runs" ]; do
  o=$(seconds "$bin/bench_mapmemory" "$data/PLAIN200K.A")
  p=$(seconds ogrinfo -ro -so -al "$data/plainlines.csv")
  echo "run $((i + 1)): open $o s; ogrinfo $p s"
  ours="$ours $o"
  peer="$peer $p"
  i=$((i + 1))
done
o=$(median $ours)
p=$(median $peer)
echo "open median: $o s; ogrinfo median: $p s"
echo "open / ogrinfo: $(ratio "$o" "$p") (goal <= 1)"
