# Helpers of the benchmark scripts, sourced by them after they set $bin (the folder of the
# benchmark programs).

# The median of the arguments (numbers).
median() {
  printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}

# $1 / $2 with two decimals.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# bench_redraw opens the map $1 and draws it three times after its first paint; writes
# "<wall> <processor>", the medians of the three in seconds, to the file $2.
redraw_medians() {
  "$bin/bench_redraw" "$1" 3 2> /dev/null |
    sed -n 's/.*redraw median \([0-9.]*\) s, processor \([0-9.]*\) s.*/\1 \2/p' > "$2"
}

# Of bench/rasterize_memory.py's output in the file $1, the line of variant $2 ("default" or
# "all_touched"): its wall-clock median when $3 is 1, its processor-time median when 2.
peer_field() {
  sed -n "s/^$2 median \([0-9.]*\) s, processor \([0-9.]*\) s.*/\\$3/p" "$1"
}
