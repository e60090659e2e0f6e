#!/usr/bin/env bash
# The home at scale: the program against a dev service with 140 channels (what scripts/run asks for)
# and against one with 2,000, in interleaved rounds under Xvfb, both services up for the whole run.
# Each start measures start → the shell's first frame (the program's own mark); once the home has
# settled, the CPU-seconds the start took, then its CPU-seconds a minute, its RSS and PSS (smaps_rollup,
# the program and its helper processes); and a scroll of the home list by wheel clicks (xdotool): the
# frames it drew, their intervals and the render loop's time for each (Qt's
# qt.scenegraph.time.renderloop lines; with the software renderer that time holds the polish, where
# the list makes its new cards). Then the
# search-as-you-type bench (bench/search_typing) with each count, interleaved. Medians and the
# 2,000/140 ratios at the end.
# usage: bench/scale.sh [rounds] [sample seconds]   (after building with -DZELVANE_BUILD_BENCH=ON)
#   ZELVANE_BENCH_CPUS (0-3) pins the programs and the services, ZELVANE_BENCH_SETTLE (8) the seconds
#   on the home before the sample, ZELVANE_BENCH_SEARCH_ROUNDS (3) the search bench's runs per count.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
sample=${2:-15}
settle=${ZELVANE_BENCH_SETTLE:-8}
cpus=${ZELVANE_BENCH_CPUS:-0-3}
search_rounds=${ZELVANE_BENCH_SEARCH_ROUNDS:-3}
. bench/devscene.sh
. bench/medians.sh
hz=$(getconf CLK_TCK)
# No update offer and no live toasts over the home while it is measured.
export ZELVANE_DEV_RELEASE_CODE=38 ZELVANE_DEV_TOAST_SECONDS=0

# A service of each size, the same sample numbers in both.
services=()
for n in 140 2000; do
  taskset -c "$cpus" "$build/bin/zelvane-devservice" --port 0 --chat-port 0 --quiet --seed 3 --channels $n \
    >"$work/service.$n" 2>/dev/null &
  services+=($!)
done
trap 'kill "${services[@]}" 2>/dev/null || true; cleanup' EXIT
for n in 140 2000; do
  wait_for_line "$work/service.$n" "^chat listening on" 20 || { echo "the $n-channel service did not start" >&2; exit 1; }
  eval "site_$n=http://127.0.0.1:$(sed -n 's/^listening on \([0-9]*\)$/\1/p' "$work/service.$n")"
  eval "chat_$n=http://127.0.0.1:$(sed -n 's/^chat listening on \([0-9]*\)$/\1/p' "$work/service.$n")"
done

tree() { echo "$1" $(pgrep -P "$1" 2>/dev/null || true); }
tree_ticks() {
  local total=0 p
  for p in $(tree "$1"); do [ -r "/proc/$p/stat" ] && total=$((total + $(awk '{ print $14 + $15 }' "/proc/$p/stat"))); done
  echo $total
}
# "<rss kB> <pss kB>" of the program and its helpers
tree_memory() {
  local p
  for p in $(tree "$1"); do cat "/proc/$p/smaps_rollup" 2>/dev/null || true; done \
    | awk '/^Rss:/ { r += $2 } /^Pss:/ { s += $2 } END { print r + 0, s + 0 }'
}

# home <n>: one start of the program against the n-channel service; prints "c<n> <key> <value>" lines
home() {
  local n=$1 label=c$1 site chat
  eval "site=\$site_$n chat=\$chat_$n"
  local home=$work/home.$label out=$work/out.$label
  rm -rf "$home"
  notes_seen "$home"
  # Every frame's line from the render loop, with the time since the program started.
  XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
    QT_LOGGING_RULES="qt.scenegraph.time.renderloop.debug=true" \
    QT_MESSAGE_PATTERN="frame-log %{time process} %{category}: %{message}" \
    taskset -c "$cpus" "$build/bin/zelvane" --site-url "$site" --chat-url "$chat" >"$out" 2>&1 &
  local pid=$!
  if ! wait_for_line "$out" "zelvane: shell frame after" 60 $pid; then
    echo "$label: no shell frame" >&2
    kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true
    return
  fi
  # (A frame's log line may land in the middle of it: read the mark wherever it stands.)
  { grep -a -o "zelvane: shell frame after [0-9]* ms" "$out" \
      || { cp "$out" "${TMPDIR:-/tmp}/scale-unread.$label.$$"; echo "$label: the shell's mark unreadable (${TMPDIR:-/tmp}/scale-unread.$label.$$)" >&2; }; } \
    | head -1 | awk -v l=$label '{ print l, "shell", $5 }'
  sleep "$settle"
  local t0 t1 mem
  t0=$(tree_ticks $pid)
  # The whole start with the home's loading: CPU-seconds from the start until it has settled.
  awk -v l=$label -v t=$t0 -v hz="$hz" 'BEGIN { printf "%s startcpu %.2f\n", l, t / hz }'
  sleep "$sample"
  t1=$(tree_ticks $pid)
  mem=$(tree_memory $pid)
  awk -v l=$label -v d=$((t1 - t0)) -v hz="$hz" -v s="$sample" -v m="$mem" 'BEGIN {
    split(m, k, " ")
    printf "%s cpu %.2f\n%s rss %.1f\n%s pss %.1f\n", l, d / hz * 60 / s, l, k[1] / 1024, l, k[2] / 1024 }'
  # The scroll: the pointer over the list, 30 wheel clicks down 40 ms apart, and the list left to come
  # to rest; the frames drawn from the first click on.
  local before
  before=$(wc -l <"$out")
  DISPLAY=$display xdotool mousemove 640 500 sleep 0.3 click --repeat 30 --delay 40 5 \
    || echo "$label: xdotool failed" >&2
  sleep 2.5
  tail -n +"$((before + 1))" "$out" | awk -v l=$label '
    $1 == "frame-log" && $3 ~ /renderloop/ {
      t[++n] = $2 * 1000
      # The time the render loop took for the frame: "... in <ms>ms".
      if (match($0, /in [0-9]+ ?ms/)) { w = substr($0, RSTART + 3, RLENGTH - 3); sub(/ ?ms/, "", w); work[n] = w + 0 }
    }
    function pct(arr, c, p,   i, j, x, s) {
      for (i = 1; i <= c; i++) s[i] = arr[i]
      for (i = 2; i <= c; i++) for (j = i; j > 1 && s[j-1] > s[j]; j--) { x = s[j]; s[j] = s[j-1]; s[j-1] = x }
      return s[int((c - 1) * p + 1.5)]
    }
    END {
      if (n < 2) { print l, "frames", n + 0; exit }
      for (i = 2; i <= n; i++) gap[i - 1] = t[i] - t[i - 1]
      printf "%s frames %d\n%s span %.0f\n%s gap50 %.1f\n%s gap95 %.1f\n%s work95 %.1f\n",
        l, n, l, t[n] - t[1], l, pct(gap, n - 1, 0.5), l, pct(gap, n - 1, 0.95), l, pct(work, n, 0.95)
    }'
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
}

# search <n>: the search bench against its own n-channel service
search() {
  local out=$work/search.$1
  taskset -c "$cpus" "$build/bin/bench_search_typing" "$1" >"$out" 2>&1 || true
  awk -v l=c$1 '
    /bare search request/ { print l, "bare", $(NF-1) }
    /last key to results shown/ { print l, "shown", $7 }
    /one live list reload/ { print l, "live", $(NF-1) }
    /its time on the GUI thread/ { print l, "livegui", $(NF-2) }
    /live list reloads while searching/ { print l, "reloads", $(NF-2) }
    /final results not/ { print l, "wrong", $NF }
    /overlapping pass/ { print l, "stale", $(NF-1) }' "$out"
}

for i in $(seq "$rounds"); do
  # The order turns every round, so a drift of the machine's load weighs on both alike.
  if [ $((i % 2)) = 1 ]; then home 140; home 2000; else home 2000; home 140; fi
done | tee "$work/results" >&2
for i in $(seq "$search_rounds"); do
  if [ $((i % 2)) = 1 ]; then search 140; search 2000; else search 2000; search 140; fi
done | tee -a "$work/results" >&2
# The search's own share: the results shown less the page's fixed 350 ms pause after the last key.
awk '$2 == "shown" { print $1, "beyondpause", $3 - 350 }' "$work/results" >>"$work/results"

printf "%-52s %8s %8s %8s\n" "median of $rounds rounds" "2,000" "140" "ratio"
ratio_row "$work/results" "start → shell's first frame, in-program (ms)" c2000 c140 shell
ratio_row "$work/results" "CPU from start to the home settled (CPU-s)" c2000 c140 startcpu
ratio_row "$work/results" "CPU idle on home (CPU-s a minute)" c2000 c140 cpu
ratio_row "$work/results" "RSS idle on home (MiB)" c2000 c140 rss
ratio_row "$work/results" "PSS idle on home (MiB)" c2000 c140 pss
ratio_row "$work/results" "home scroll: frames drawn" c2000 c140 frames
ratio_row "$work/results" "home scroll: frame interval p50 (ms)" c2000 c140 gap50
ratio_row "$work/results" "home scroll: frame interval p95 (ms)" c2000 c140 gap95
ratio_row "$work/results" "home scroll: render loop's frame time p95 (ms)" c2000 c140 work95
printf "%-52s\n" "search typing, median of $search_rounds runs"
ratio_row "$work/results" "last key → results shown (ms, with the 350 ms pause)" c2000 c140 shown
ratio_row "$work/results" "the same less the pause (ms)" c2000 c140 beyondpause
ratio_row "$work/results" "bare search request (ms)" c2000 c140 bare
ratio_row "$work/results" "one live list reload (ms)" c2000 c140 live
ratio_row "$work/results" "  its time on the GUI thread (ms CPU)" c2000 c140 livegui
ratio_row "$work/results" "live list reloads while searching, per search" c2000 c140 reloads
awk '$2 == "wrong" || $2 == "stale" { bad += $3 } END { if (bad) print "search: " bad " results not the query'"'"'s answer (see bench_search_typing)" }' "$work/results"
