#!/usr/bin/env bash
# The steps of opening a stream, timed from the tap on the first stream card (ZELVANE_TRACE_OPEN):
# the requests going out and coming back, the live screen, the player's setSource, its status
# changes, play(), the first decoded frame and the first frame on screen. Under Xvfb against the dev
# service; each round is followed by a bare Qt Multimedia player on the same playlist, and the medians
# of every step are printed at the end.
# usage: bench/open_trace.sh [rounds]   (after building with -DZELVANE_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
. bench/devscene.sh

# once <label> <line to wait for> <command...>: the run's output, until the line shows (30 s at most)
once() {
  local label=$1 wait_for=$2; shift 2
  local home=$work/home
  rm -rf "$home"; mkdir -p "$home"
  XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
    "$@" >"$work/out" 2>&1 &
  local pid=$!
  wait_for_line "$work/out" "$wait_for" 30 $pid || true
  sleep 0.5
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  sed -n "s/^zelvane.trace: \(.*\) at \([0-9]*\) ms$/$label\t\1\t\2/p; s/^bare: \(.*\) after \([0-9]*\) ms$/$label\t\1\t\2/p" "$work/out"
}

app=("$build/bin/zelvane" --site-url "$site" ${chat:+--chat-url "http://127.0.0.1:$chat"})
for i in $(seq "$rounds"); do
  ZELVANE_BENCH_OPEN_LIVE=1 ZELVANE_TRACE_OPEN=1 once "app" "first frame on screen" "${app[@]}"
  once "bare" "bare: first video frame" "$build/bin/bench_bare_player" "$playlist"
done | tee "$work/trace" >&2
# The median of each step over the rounds, in the order of the first round.
awk -F'\t' '
  { key = $1 "\t" $2; if (!(key in n)) order[++k] = key; v[key, ++n[key]] = $3 }
  END {
    for (i = 1; i <= k; i++) {
      key = order[i]; c = n[key]
      for (a = 1; a <= c; a++) s[a] = v[key, a] + 0
      for (a = 2; a <= c; a++) for (b = a; b > 1 && s[b-1] > s[b]; b--) { t = s[b]; s[b] = s[b-1]; s[b-1] = t }
      split(key, part, "\t")
      printf "%-5s %8d ms  %s (%d of %d rounds)\n", part[1], s[int((c + 1) / 2)], part[2], c, '"$rounds"'
    }
  }' "$work/trace"
