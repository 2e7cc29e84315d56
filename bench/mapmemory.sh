#!/bin/sh
# Memory of opening a map per byte of its file (goals: peak <= 2.5, held <= 2.2), and where
# the held bytes go: bench_mapmemory over the generated 51 MB forest map of bench_mapopen
# (written once), the 200 000-line map of bench/plainlines_data.sh (made when missing) and
# the demo map of the program folder seed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${QM_BENCH_DATA:-$root/build/release/bench-data}
bin=${QM_BENCH_BIN:-$root/build/release/bin}
mkdir -p "$data"
[ -f "$data/FOREST1.A" ] || "$bin/bench_mapopen" --write "$data/FOREST1.A" 1
[ -f "$data/PLAIN200K.A" ] || "$root/bench/plainlines_data.sh"
"$bin/bench_mapmemory" "$data/FOREST1.A"
"$bin/bench_mapmemory" "$data/PLAIN200K.A"
"$bin/bench_mapmemory" "$root/build/release/share/quillmarsh/data/demo/MT2025.A"
