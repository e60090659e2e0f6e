#!/usr/bin/env bash
# Where the memory and CPU of playing go: the app after a tap on the first stream card and the bare
# Qt Multimedia QML player on the same playlist, both playing through the same minute under Xvfb
# against the dev service. At the end of the sample it prints each one's CPU over the sample, its
# resident memory (anonymous / file / shared) and bench/rss_breakdown.sh side by side, and keeps each
# process's smaps in the output folder.
# With a tool, the app runs under it: `heaptrack` (the bare player too; at the end the heap of both at
# its peak by kind of memory, bench/heap_kinds.py, and the recordings <out>/app.heaptrack.zst and
# <out>/bare.heaptrack.zst for heaptrack_print) or `perf` (perf record -g of both processes over the sample, attached once
# both play: <out>/perf-app.data and <out>/perf-bare.data; perf report --sort comm,dso splits it by thread).
# usage: bench/play_breakdown.sh <out folder> [sample seconds] [heaptrack|perf]
#        (after building with -DZELVANE_BUILD_BENCH=ON)
set -euo pipefail
out=$(realpath -m "$1")
sample=${2:-60}
tool=${3:-}
cd "$(dirname "$0")/.."
mkdir -p "$out"
. bench/devscene.sh

app_tool=()
bare_tool=()
case "$tool" in
  heaptrack) app_tool=(heaptrack -o "$out/app.heaptrack"); bare_tool=(heaptrack -o "$out/bare.heaptrack") ;;
  perf | "") ;;
  *) echo "unknown tool: $tool" >&2; exit 2 ;;
esac

# The program itself, not the tool that started it.
program() {
  local p=$1 name=$2 child
  for _ in 1 2 3; do
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" = "$name" ] && { echo "$p"; return; }
    child=$(pgrep -P "$p" -x "$name" || pgrep -P "$p" | head -1 || true)
    [ -n "$child" ] || break
    p=$child
  done
  echo "$p"
}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

home=$work/home
# A start after the first: no What's new over the live.
notes_seen "$home"
XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config ZELVANE_BENCH_OPEN_LIVE=1 \
  "${app_tool[@]}" "$build/bin/zelvane" --site-url "$site" ${chat:+--chat-url "http://127.0.0.1:$chat"} \
  >"$out/app.log" 2>&1 &
app_started=$!
wait_for_line "$out/app.log" "live frame on screen" 180 || { echo "the app showed no picture" >&2; exit 1; }
"${bare_tool[@]}" "$build/bin/bench_bare_player" "$playlist" >"$out/bare.log" 2>&1 &
bare_started=$!
wait_for_line "$out/bare.log" "bare: first video frame" 90 || { echo "the bare player showed no picture" >&2; exit 1; }
app=$(program $app_started zelvane)
bare=$(program $bare_started bench_bare_play)
sleep "${ZELVANE_BENCH_SETTLE:-4}"

hz=$(getconf CLK_TCK)
a0=$(ticks "$app"); b0=$(ticks "$bare")
recorders=()
if [ "$tool" = perf ]; then
  perf record -F 199 -g -p "$app" -o "$out/perf-app.data" -- sleep "$sample" >"$out/perf-app.log" 2>&1 &
  recorders+=($!)
  perf record -F 199 -g -p "$bare" -o "$out/perf-bare.data" -- sleep "$sample" >"$out/perf-bare.log" 2>&1 &
  recorders+=($!)
fi
sleep "$sample"
[ ${#recorders[@]} -eq 0 ] || wait "${recorders[@]}" || true
a1=$(ticks "$app"); b1=$(ticks "$bare")
cp "/proc/$app/smaps" "$out/app.smaps"
cp "/proc/$bare/smaps" "$out/bare.smaps"
{
  awk -v a=$((a1 - a0)) -v b=$((b1 - b0)) -v hz="$hz" -v s="$sample" \
    'BEGIN { printf "%-28s %10.1f %10.1f\n", "CPU-seconds a minute", a / hz * 60 / s, b / hz * 60 / s }'
  for field in VmRSS RssAnon RssFile RssShmem; do
    printf "%-28s %10s %10s\n" "$field (MiB)" \
      "$(awk -v f="$field:" '$1 == f { printf "%.0f", $2 / 1024 }' "/proc/$app/status")" \
      "$(awk -v f="$field:" '$1 == f { printf "%.0f", $2 / 1024 }' "/proc/$bare/status")"
  done
  printf "%-28s %10s %10s\n" "threads" "$(ls "/proc/$app/task" | wc -l)" "$(ls "/proc/$bare/task" | wc -l)"
  echo
  echo "the app                                  | the bare player"
  paste -d'|' <(bench/rss_breakdown.sh "$app" 30 | awk '{ printf "%-41s\n", $0 }') <(bench/rss_breakdown.sh "$bare" 30)
} | tee "$out/breakdown.txt"

# A tool writes its file when its program ends normally: the app quits on an interrupt. The bare
# player, started in the background of a script, ignores interrupts; a termination ends it (heaptrack
# has recorded it up to there).
kill -INT "$app" 2>/dev/null || true
kill -TERM "$bare" 2>/dev/null || true
for _ in $(seq 300); do kill -0 "$app_started" 2>/dev/null || kill -0 "$bare_started" 2>/dev/null || break; sleep 0.1; done
kill "$app_started" "$bare_started" 2>/dev/null || true
wait "$app_started" "$bare_started" 2>/dev/null || true
if [ "$tool" = heaptrack ]; then
  echo
  bench/heap_kinds.py "$out/app.heaptrack.zst" "$out/bare.heaptrack.zst" | tee -a "$out/breakdown.txt"
fi
