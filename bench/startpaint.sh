#!/bin/sh
# Start to the first complete paint of the demo, the whole program: build/release/bin/quillmarsh
# started on the demo map of a program folder of its own (seeded by the program on the first,
# unmeasured run), $QM_BENCH_RUNS times (default 5). QUILLMARSH_FIRST_PAINT_EXIT makes the
# program write the wall-clock time of its first complete map picture to standard error and
# quit; a run's figure is that time less the time just before the process was started.
# Without a display it runs under one Xvfb server for all runs (its own start not counted).
# Prints every run and the median in seconds (goal < 1).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" sh "$0" "$@"
fi
bin=${QM_BENCH_BIN:-$root/build/release/bin}
runs=${QM_BENCH_RUNS:-5}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export QUILLMARSH_HOME="$home"
export QUILLMARSH_FIRST_PAINT_EXIT=1
demo="$home/data/demo/MT2025.A"
. "$root/bench/common.sh"
# One start: prints the seconds from just before the process starts to its first complete
# paint. A program that does not end by itself once it has painted is ended (its id only).
start() {
  : >"$home/err"
  t0=$(date +%s.%N)
  "$bin/quillmarsh" "$demo" 2>"$home/err" >/dev/null &
  pid=$!
  tries=0
  while ! grep -q '^first complete paint ' "$home/err"; do
    tries=$((tries + 1))
    if ! kill -0 "$pid" 2>/dev/null || [ "$tries" -gt 1200 ]; then
      kill "$pid" 2>/dev/null || true
      cat "$home/err" >&2
      echo "startpaint: no complete paint" >&2
      exit 1
    fi
    sleep 0.05
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  painted=$(sed -n 's/^first complete paint //p' "$home/err")
  awk -v a="$t0" -v b="$painted" 'BEGIN { printf "%.3f\n", b - a }'
}
start >/dev/null # seeds the program folder and warms the file cache
walls=""
i=0
while [ "$i" -lt "$runs" ]; do
  w=$(start)
  echo "run $((i + 1)): first complete paint after $w s"
  walls="$walls $w"
  i=$((i + 1))
done
echo "start to first complete paint, median: $(median $walls) s (goal < 1)"
