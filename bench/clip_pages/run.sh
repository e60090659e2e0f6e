#!/usr/bin/env bash
# Page changes in the clips tab against the dev service, under Xvfb: milliseconds from a change to the
# next clip's first frame without and with the next page prepared ahead, a bare player start on the
# same clip as reference, and resident memory after 5 and after N changes.
# usage: bench/clip_pages/run.sh [page changes]   (after building with -DZELVANE_BUILD_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/../.."
changes=${1:-50}
build=${ZELVANE_BUILD_DIR:-build}
out=$(mktemp)
err=$(mktemp)
"$build/bin/zelvane-devservice" --port 0 --chat-port 0 --quiet >"$out" 2>/dev/null &
service=$!
trap 'kill $service 2>/dev/null; rm -f "$out" "$err"' EXIT
for _ in $(seq 50); do grep -q '^listening on' "$out" && break; sleep 0.1; done
port=$(sed -n 's/^listening on \([0-9]*\)$/\1/p' "$out")
[ -n "$port" ] || { echo "the dev service did not start" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb GST_PLUGIN_FEATURE_RANK=hlsdemux2:NONE
unset QT_QUICK_BACKEND
xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/bench_clip_pages" "http://127.0.0.1:$port" "$changes" 2>"$err" \
  | grep -E '^(bare|cold (mean|alive)|prepared (mean|alive))'
# GStreamer complains of each element dropped before it was taken to NULL: what it holds stays.
echo "elements dropped while not stopped: $(grep -c 'Trying to dispose element' "$err" || true)"
