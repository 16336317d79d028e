#!/bin/sh
# Launch to the end of the first frame: runs the release game RUNS times (after one
# warm-up launch) with a script that quits after its first frame, and prints the wall
# time's min, median and max. Run it under a display, e.g.
#   xvfb-run -a -s "-screen 0 1200x2400x24" bench/first_frame.sh build/release/app/fernhollow 540x960 10
set -eu
game=${1:-build/release/app/fernhollow}
size=${2:-540x960}
runs=${3:-10}
script=$(mktemp)
times=$(mktemp)
# A data folder of its own, kept over the launches: the warm-up fills its atlas cache.
data=$(mktemp -d)
trap 'rm -rf "$script" "$times" "$data"' EXIT
echo "0 quit" >"$script"
"$game" --size "$size" --data-dir "$data" --script "$script" >/dev/null 2>&1
i=0
while [ "$i" -lt "$runs" ]; do
  start=$(date +%s%N)
  "$game" --size "$size" --data-dir "$data" --script "$script" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000)) >>"$times"
  i=$((i + 1))
done
sort -n "$times" | awk -v size="$size" '{ t[NR] = $1 } END {
  printf "first frame at %s, %d launches: min %d ms, median %d ms, max %d ms\n",
    size, NR, t[1], (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[NR] }'
