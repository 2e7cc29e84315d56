#!/bin/sh
# Start of the whole program to the first complete paint of the map given on its command line:
# build/release/bin/quillmarsh with a program folder of its own (seeded by the program on the
# first, unmeasured run), $QM_BENCH_RUNS times (default 5). QUILLMARSH_FIRST_PAINT_EXIT makes
# the program write the wall-clock time at which its map window first shows the map, read and
# drawn whole, to standard error and quit; a run's figure is that time less the time just
# before the process was started.
#
#   bench/startpaint.sh            the demo map; prints every run and the median (goal < 1 s)
#   bench/startpaint.sh 1 4        the generated map of the map-file benchmarks at each scale
#                                  (1: 51 MB, 4: 211 MB) with its project tables, written once
#                                  into $QM_BENCH_DATA/labels<scale> by bench_labels --write;
#                                  beside each start, bench_mapopen --open on the same map (the
#                                  map read with its tables, nothing drawn), in turns (which
#                                  goes first alternates); each timed by its processor time
#                                  (perf stat's task-clock); prints every run, the medians and
#                                  the ratio start to drawn / open (goal <= 1.5), and the
#                                  median of each turn's own ratio
#
# Without a display it runs under one Xvfb server for all runs (its own start not counted).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" sh "$0" "$@"
fi
bin=${QM_BENCH_BIN:-$root/build/release/bin}
data=${QM_BENCH_DATA:-$root/build/release/bench-data}
runs=${QM_BENCH_RUNS:-5}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export QUILLMARSH_HOME="$home"
. "$root/bench/common.sh"
# One start on the map $1: prints the seconds from just before the process starts to its first
# complete paint of the map, and the process's processor time (task-clock), "wall cpu". A
# program that does not end by itself within two minutes is ended (its id only).
start() {
  : >"$home/err"
  t0=$(date +%s.%N)
  QUILLMARSH_FIRST_PAINT_EXIT=1 perf stat -x, -e task-clock -o "$home/stat" \
    "$bin/quillmarsh" "$1" 2>"$home/err" >/dev/null &
  pid=$!
  tries=0
  while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 2400 ]; then
      kill "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.05
  done
  wait "$pid" 2>/dev/null || true
  if ! grep -q '^first complete paint ' "$home/err"; then
    cat "$home/err" >&2
    echo "startpaint: no complete paint of $1" >&2
    exit 1
  fi
  painted=$(sed -n 's/^first complete paint //p' "$home/err")
  cpu=$(awk -F, '$3 == "task-clock" { printf "%.4f", $1 / 1000 }' "$home/stat")
  awk -v a="$t0" -v b="$painted" -v c="$cpu" 'BEGIN { printf "%.3f %s\n", b - a, c }'
}
# bench_mapopen --open on the map $1: its processor time (task-clock).
open_cpu() {
  perf stat -x, -e task-clock -o "$home/stat" "$bin/bench_mapopen" --open "$1" >/dev/null 2>&1
  awk -F, '$3 == "task-clock" { printf "%.4f", $1 / 1000 }' "$home/stat"
}
echo "uptime before: $(uptime)"
if [ "$#" -eq 0 ]; then
  demo="$home/data/demo/MT2025.A"
  start "$demo" >/dev/null # seeds the program folder (the demo with it) and warms the file cache
  walls=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    set -- $(start "$demo")
    echo "run $((i + 1)): first complete paint after $1 s (processor $2 s)"
    walls="$walls $1"
    i=$((i + 1))
  done
  echo "start to first complete paint, median: $(median $walls) s (goal < 1)"
  echo "uptime after: $(uptime)"
  exit 0
fi
for scale in "$@"; do
  map="$data/labels$scale/FOREST$scale.A"
  if [ ! -f "$map" ]; then
    mkdir -p "$data/labels$scale"
    "$bin/bench_labels" --write "$data/labels$scale" "$scale"
  fi
  echo "x$scale: $map, $(du -m "$map" | cut -f1) MB"
  start "$map" >/dev/null # seeds the program folder, enters the project and warms the file cache
  open_cpu "$map" >/dev/null
  walls=""
  cpus=""
  opens=""
  turns=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    if [ $((i % 2)) -eq 0 ]; then
      s=$(start "$map")
      o=$(open_cpu "$map")
    else
      o=$(open_cpu "$map")
      s=$(start "$map")
    fi
    set -- $s
    echo "run $((i + 1)): map drawn after $1 s, processor $2 s; bench_mapopen --open processor $o s"
    walls="$walls $1"
    cpus="$cpus $2"
    opens="$opens $o"
    turns="$turns $(awk -v a="$2" -v b="$o" 'BEGIN { printf "%.4f", a / b }')"
    i=$((i + 1))
  done
  c=$(median $cpus)
  o=$(median $opens)
  echo "x$scale medians: start to map drawn $(median $walls) s wall, $c s processor; open $o s processor;" \
    "start to drawn / open $(ratio "$c" "$o") (goal <= 1.5)"
  # A turn's start and open run a second apart, on the machine as it is then: the median of
  # the turns' own ratios leaves out more of the machine's drift between turns.
  echo "x$scale median of the turns' ratios: $(ratio "$(median $turns)" 1)"
done
echo "uptime after: $(uptime)"
