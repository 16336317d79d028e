#!/bin/sh
# Launch to the first frame on screen, and the exit after it: runs the release game RUNS
# times at each window size (after one warm-up launch per size, which fills the data
# folder's atlas cache) with a script that quits in its first frame, and prints min,
# median and max of three wall times per size:
#   shown - from the launch to the end of presenting the first frame (the game logs the
#           moment with --frame-stats; the window stays hidden until that frame is drawn,
#           so nothing is on screen before it);
#   exit  - from that moment to the end of the process: the quit is asked for in that
#           frame, so this is how long the game takes to end once the player quits;
#   total - from the launch to the end of the process.
# Run it under a display: bench/first_frame.sh [GAME [SIZES [RUNS [GAME ARGUMENTS...]]]], e.g.
#   xvfb-run -a -s "-screen 0 1200x2400x24" bench/first_frame.sh build/release/app/fernhollow
#   xvfb-run -a -s "-screen 0 1200x2400x24" bench/first_frame.sh build/release/app/fernhollow 540x960 15 --gl es
# SIZES is one size or several in one argument ("540x960 1080x2340", the default); RUNS
# is 10 unless given.
set -eu
game=${1:-build/release/app/fernhollow}
sizes=${2:-540x960 1080x2340}
runs=${3:-10}
[ $# -gt 3 ] && shift 3 || set --
script=$(mktemp)
shown=$(mktemp)
exits=$(mktemp)
totals=$(mktemp)
log=$(mktemp)
# A data folder of its own, kept over the launches: the warm-up fills its atlas cache.
data=$(mktemp -d)
trap 'rm -rf "$script" "$shown" "$exits" "$totals" "$log" "$data"' EXIT
echo "0 quit" >"$script"
summary() {
  sort -n "$1" | awk -v what="$2" -v size="$3" '{ t[NR] = $1 } END {
    printf "%s at %s, %d launches: min %d ms, median %d ms, max %d ms\n", what, size, NR, t[1],
      (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[NR] }'
}
for size in $sizes; do
  : >"$shown"
  : >"$exits"
  : >"$totals"
  "$game" --size "$size" --data-dir "$data" --script "$script" "$@" >/dev/null 2>&1
  i=0
  while [ "$i" -lt "$runs" ]; do
    start=$(date +%s%3N)
    "$game" --size "$size" --data-dir "$data" --script "$script" --frame-stats "$@" >"$log" 2>&1
    end=$(date +%s%3N)
    # The log line's own time, "YYYY-MM-DD HH:MM:SS.mmm", in the local time zone.
    stamp=$(sed -n 's/^\([0-9-]* [0-9:.]*\) \[info\] First frame shown.*/\1/p' "$log")
    if [ -z "$stamp" ]; then
      echo "no first frame was shown:" >&2
      cat "$log" >&2
      exit 1
    fi
    at=$(date -d "$stamp" +%s%3N)
    echo $((at - start)) >>"$shown"
    echo $((end - at)) >>"$exits"
    echo $((end - start)) >>"$totals"
    i=$((i + 1))
  done
  summary "$shown" "first frame shown" "$size"
  summary "$exits" "quit to exit     " "$size"
  summary "$totals" "launch to exit   " "$size"
done
