#!/usr/bin/env bash
# Frame times of the live screen's chat column under Xvfb while the dev service sends RATE lines a
# second (default 50) with emoji and links; then, as the reference, the same screen and rate with the
# chat's rows not shown. ROUNDS (3) rounds, the two interleaved; bench/medians.sh sums them up.
# usage: bench/chat_frame.sh [rate] [seconds] [rounds]   (after a build with -DZELVANE_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
rate=${1:-50}
seconds=${2:-10}
rounds=${3:-3}
build=${ZELVANE_BUILD_DIR:-build}
port=${ZELVANE_BENCH_PORT:-18570}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
results=$home/results
# No sound device under Xvfb: the sound goes to GStreamer's null sink (a sound sink that fails to connect
# stops the video with it).
export QT_QPA_PLATFORM=xcb ZELVANE_SECRET_BACKEND=file
export GST_PLUGIN_FEATURE_RANK=hlsdemux2:NONE,fakeaudiosink:MAX,pulsesink:NONE,alsasink:NONE,openalsink:NONE
# No update offer and no live toasts over the page.
export ZELVANE_DEV_RELEASE_CODE=38 ZELVANE_DEV_TOAST_SECONDS=0
# A runtime folder of its own: another running copy of the app would take the launch over.
export XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
mkdir -p -m 700 "$home/runtime"
run() {
  local label=$1 mode=$2; shift 2
  # The service draws no window: it needs no display.
  QT_QPA_PLATFORM=offscreen "$build/bin/zelvane-devservice" --port "$port" --chat-port $((port + 1)) --seed 3 "$@" >/dev/null 2>&1 &
  local service=$!
  sleep 1
  echo "== $label"
  # It has printed its figures before it tears its window down; a teardown that hangs is ended.
  xvfb-run -a -s "-screen 0 1280x800x24" timeout -k 5 $((seconds + 45)) "$build/bin/bench_chat_frame" \
    "http://127.0.0.1:$port" "http://127.0.0.1:$((port + 1))" "$seconds" $mode | tee "$home/out" || true
  # "<label> <key> <ms>" for the medians: the intervals' p50 and p95, the render pass's p95.
  awk -v m="$mode" '/^frames/ { print m, "p50", $5; print m, "p95", $8 } /^render pass/ { print m, "render95", $7 }' \
    "$home/out" >>"$results"
  kill $service 2>/dev/null || true
  wait $service 2>/dev/null || true
}
for round in $(seq "$rounds"); do
  run "round $round: chat at $rate lines/s" shown --chat-rate "$rate"
  run "round $round: chat at $rate lines/s, rows not shown (reference)" hidden --chat-rate "$rate"
done
. bench/medians.sh
printf "%-52s %8s %8s %8s\n" "median (ms)" "shown" "hidden" "ratio"
ratio_row "$results" "frame interval p95" shown hidden p95
ratio_row "$results" "frame interval p50" shown hidden p50
ratio_row "$results" "render pass p95" shown hidden render95
