#!/usr/bin/env bash
# What the GUI thread does from the tap on the first stream card to "live screen complete", C++ included
# (the QML profiler does not see the work of Qt's own items, nor the time the thread waits): perf records
# the app's main thread with call stacks while the open runs, and bench/page_perf_sum.py prints the
# phases of the page's making in time order (object creation, garbage collection, the page joining the
# window, the completion phase) with their sample counts.
# usage: bench/page_perf.sh [output.data]   (after building with -DZELVANE_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-/tmp/zelvane-page-perf.data}")
. bench/devscene.sh
home=${ZELVANE_PROFILE_HOME:-$work/home}
mkdir -p "$home"
mkfifo "$work/ctl" "$work/ack"
XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
  ZELVANE_BENCH_OPEN_LIVE=1 ZELVANE_TRACE_OPEN=1 \
  "$build/bin/zelvane" --site-url "$site" ${chat:+--chat-url "http://127.0.0.1:$chat"} >"$work/app" 2>&1 &
app=$!
# Off until the tap: only the open is recorded.
perf record -F 2000 --call-graph dwarf,32768 -t $app -D -1 --control "fifo:$work/ctl,$work/ack" -o "$out" \
  >"$work/perf" 2>&1 &
recorder=$!
exec 4>"$work/ctl" 5<"$work/ack"
wait_for_line "$work/app" "zelvane.trace: tap" 60 $app || true
echo enable >&4; read -r -t 5 -u 5 _ || true
wait_for_line "$work/app" "live screen complete" 60 $app || true
sleep 0.2
echo disable >&4; read -r -t 5 -u 5 _ || true
kill -INT $recorder 2>/dev/null || true
wait $recorder 2>/dev/null || true
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
grep "zelvane.trace" "$work/app" | grep -E "tap|live screen complete" || true
perf script -i "$out" --demangle 2>/dev/null | python3 bench/page_perf_sum.py
