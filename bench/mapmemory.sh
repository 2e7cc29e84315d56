#!/bin/sh
# Peak memory of opening a map per byte of its file (goal <= 3): bench_mapmemory over the
# 200 000-line map of bench/plainlines_data.sh and over the demo map of the program folder seed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
data=${QM_BENCH_DATA:-$root/build/release/bench-data}
bin=${QM_BENCH_BIN:-$root/build/release/bin}
"$bin/bench_mapmemory" "$data/PLAIN200K.A"
"$bin/bench_mapmemory" "$root/build/release/share/quillmarsh/data/demo/MT2025.A"
