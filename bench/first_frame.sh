#!/bin/sh
# Launch to the first frame on screen: runs the release game RUNS times (after one
# warm-up launch, which fills the data folder's atlas cache) with a script that quits
# after its first frame, and prints min, median and max of two wall times:
#   shown - from the launch to the end of presenting the first frame (the game logs the
#           moment with --frame-stats; the window stays hidden until that frame is drawn,
#           so nothing is on screen before it);
#   exit  - from the launch to the end of the process, its shutdown included.
# Run it under a display, e.g.
#   xvfb-run -a -s "-screen 0 1200x2400x24" bench/first_frame.sh build/release/app/fernhollow 540x960 10
set -eu
game=${1:-build/release/app/fernhollow}
size=${2:-540x960}
runs=${3:-10}
script=$(mktemp)
shown=$(mktemp)
exits=$(mktemp)
log=$(mktemp)
# A data folder of its own, kept over the launches: the warm-up fills its atlas cache.
data=$(mktemp -d)
trap 'rm -rf "$script" "$shown" "$exits" "$log" "$data"' EXIT
echo "0 quit" >"$script"
"$game" --size "$size" --data-dir "$data" --script "$script" >/dev/null 2>&1
i=0
while [ "$i" -lt "$runs" ]; do
  start=$(date +%s%3N)
  "$game" --size "$size" --data-dir "$data" --script "$script" --frame-stats >"$log" 2>&1
  end=$(date +%s%3N)
  # The log line's own time, "YYYY-MM-DD HH:MM:SS.mmm", in the local time zone.
  stamp=$(sed -n 's/^\([0-9-]* [0-9:.]*\) \[info\] First frame shown.*/\1/p' "$log")
  if [ -z "$stamp" ]; then
    echo "no first frame was shown:" >&2
    cat "$log" >&2
    exit 1
  fi
  echo $(($(date -d "$stamp" +%s%3N) - start)) >>"$shown"
  echo $((end - start)) >>"$exits"
  i=$((i + 1))
done
summary() {
  sort -n "$1" | awk -v what="$2" -v size="$size" '{ t[NR] = $1 } END {
    printf "%s at %s, %d launches: min %d ms, median %d ms, max %d ms\n", what, size, NR, t[1],
      (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[NR] }'
}
summary "$shown" "first frame shown"
summary "$exits" "launch to exit   "
